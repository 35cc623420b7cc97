#include "core/BatchSql.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
constexpr int kSizes[] = {64, 32, 16, 8, 4, 2, 1};
// A statement carries at most 65535 values.
constexpr qsizetype kMaxValues = 65535;
// Stands for the number a batch draws until it is drawn: a text no user
// types (it starts and ends with a control character).
const QString kNumberMark = u"\u0001单号\u0001"_s;
} // namespace

QString placeholders(int n) {
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i) s += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return s;
}

int paddedSize(int n) {
    if (n <= 1) return 1;
    if (n <= 4) return 4;
    if (n <= 16) return 16;
    return 64;
}

namespace {

// Splits rows into chunks of the fixed sizes and hands each chunk's text
// and values to `write`.
template <typename WriteFn>
void chunkRows(const QString& head, const QString& group, const QList<QVariantList>& rows, WriteFn&& write) {
    int start = 0;
    while (start < rows.size()) {
        const int left = rows.size() - start;
        int n = 1;
        for (int size : kSizes)
            if (size <= left) {
                n = size;
                break;
            }
        QString text = head;
        text.reserve(head.size() + n * (group.size() + 2));
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            if (i) text += QStringLiteral(", ");
            text += group;
            values += rows.at(start + i);
        }
        write(text, values);
        start += n;
    }
}

} // namespace

void insertRows(Database& db, const QString& head, const QString& group, const QList<QVariantList>& rows) {
    chunkRows(head, group, rows, [&](const QString& text, const QVariantList& values) {
        Query q(db, text);
        q.bindAll(values).exec();
    });
}

void WriteBatch::add(const QString& sql, const QVariantList& values) { m_writes.append({sql, values}); }

void WriteBatch::addRows(const QString& head, const QString& group, const QList<QVariantList>& rows) {
    chunkRows(head, group, rows, [&](const QString& text, const QVariantList& values) { add(text, values); });
}

void WriteBatch::run() {
    const QList<Write> writes = std::exchange(m_writes, {});
    if (!m_db.isPostgres()) {
        for (const Write& w : writes) Query(m_db, w.sql).bindAll(w.values).exec();
        return;
    }
    qsizetype start = 0;
    while (start < writes.size()) {
        qsizetype end = start;
        qsizetype count = 0;
        while (end < writes.size() && (end == start || count + writes.at(end).values.size() <= kMaxValues))
            count += writes.at(end++).values.size();
        // WITH w0 AS (write), w1 AS (write), ... last write
        QString text;
        for (qsizetype i = start; i + 1 < end; ++i)
            text += (i == start ? u"WITH w"_s : u", w"_s) + QString::number(i - start) + u" AS ("_s + writes.at(i).sql +
                    u")"_s;
        if (!text.isEmpty()) text += u" "_s;
        text += writes.at(end - 1).sql;
        Query q(m_db, text);
        for (qsizetype i = start; i < end; ++i) q.bindAll(writes.at(i).values);
        q.exec();
        start = end;
    }
}

QString WriteBatch::drawNumber(const NoteKind& kind, const QString& organ, const QDate& day) {
    m_numbering = Numbering{kind, organ, day};
    return kNumberMark;
}

std::optional<Database::Statement> WriteBatch::numberedStatement() const {
    // WITH note_no AS (the number), w0 AS (write), ... SELECT no FROM note_no;
    // a value holding the mark becomes the number, or text around it.
    Database::Statement st;
    st.sql = u"WITH note_no AS ("_s + nextNoteNoSql(m_numbering->kind) + u")"_s;
    st.values = nextNoteSqlValues(m_numbering->kind, m_numbering->organ, m_numbering->day);
    for (qsizetype w = 0; w < m_writes.size(); ++w) {
        const Write& write = m_writes.at(w);
        const QString sql = replacePlaceholders(write.sql, [&](int i) {
            const QVariant& v = write.values.at(i);
            if (v.metaType().id() != QMetaType::QString) {
                st.values.append(v);
                return u"?"_s;
            }
            const QString text = v.toString();
            const qsizetype at = text.indexOf(kNumberMark);
            if (at < 0) {
                st.values.append(v);
                return u"?"_s;
            }
            if (text.size() == kNumberMark.size()) return u"(SELECT no FROM note_no)"_s;
            st.values.append(text.left(at));
            st.values.append(text.mid(at + kNumberMark.size()));
            return u"(CAST(? AS TEXT) || (SELECT no FROM note_no) || CAST(? AS TEXT))"_s;
        });
        st.sql += u", w"_s + QString::number(w) + u" AS ("_s + sql + u")"_s;
    }
    st.sql += u" SELECT no FROM note_no"_s;
    if (st.values.size() > kMaxValues) return std::nullopt;
    return st;
}

ResultOf<QString> WriteBatch::commitNumbered(Transaction& tx) {
    if (!m_numbering) throw DbError(u"保存的单据没有要生成的单据编号"_s);
    const Numbering n = *m_numbering;
    if (m_db.isPostgres() && m_db.transactionDepth() == 1) {
        if (const std::optional<Database::Statement> writes = numberedStatement()) {
            const QList<Database::Statement> statements = {
                {m_db.dialect().lockKeyStatement(), {noteLockKey(n.kind, n.organ)}}, *writes};
            try {
                if (const std::optional<QString> no = m_db.runAndCommit(statements)) {
                    tx.committedWithWrites();
                    m_writes.clear();
                    return *no;
                }
            } catch (const DbError& e) {
                if (e.connectionLost()) throw;
                tx.rollback();
                // Nothing was written; a number that could not be drawn is
                // refused with the usual message.
                if (const ResultOf<QString> usual = nextNoteNo(m_db, n.organ, n.kind, n.day); !usual)
                    return usual.status();
                throw;
            }
        }
    }
    const ResultOf<QString> no = nextNoteNo(m_db, n.organ, n.kind, n.day);
    if (!no) {
        tx.rollback();
        return no.status();
    }
    for (Write& w : m_writes)
        for (QVariant& v : w.values)
            if (v.metaType().id() == QMetaType::QString && v.toString().contains(kNumberMark))
                v = v.toString().replace(kNumberMark, no.value());
    run();
    tx.commit();
    return no.value();
}

} // namespace tarvik
