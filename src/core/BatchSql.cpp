#include "core/BatchSql.h"

#include <QRandomGenerator>

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
constexpr int kSizes[] = {64, 32, 16, 8, 4, 2, 1};
// A statement carries at most 65535 values.
constexpr qsizetype kMaxValues = 65535;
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

QList<Database::Statement> WriteBatch::statementsOf(qsizetype from, qsizetype to) const {
    QList<Database::Statement> out;
    qsizetype start = from;
    while (start < to) {
        qsizetype end = start;
        qsizetype count = 0;
        while (end < to && (end == start || count + m_writes.at(end).values.size() <= kMaxValues))
            count += m_writes.at(end++).values.size();
        // WITH w0 AS (write), w1 AS (write), ... last write
        Database::Statement st;
        for (qsizetype i = start; i + 1 < end; ++i) {
            st.sql += (i == start ? u"WITH w"_s : u", w"_s) + QString::number(i - start) + u" AS ("_s +
                      m_writes.at(i).sql + u")"_s;
        }
        if (!st.sql.isEmpty()) st.sql += u" "_s;
        st.sql += m_writes.at(end - 1).sql;
        for (qsizetype i = start; i < end; ++i) st.values += m_writes.at(i).values;
        out.append(st);
        start = end;
    }
    return out;
}

void WriteBatch::run() {
    if (!m_db.isPostgres()) {
        for (const Write& w : m_writes) Query(m_db, w.sql).bindAll(w.values).exec();
    } else {
        for (const Database::Statement& st : statementsOf(0, m_writes.size()))
            Query(m_db, st.sql).bindAll(st.values).exec();
    }
    m_writes.clear();
    m_numberedFrom = 0;
}

QString WriteBatch::drawNumber(const NoteKind& kind, const QString& organ, const QDate& day) {
    // Stands for the number until it is drawn: control characters around a
    // random part, so that no text a user enters can be taken for it.
    m_numberedFrom = m_writes.size();
    m_numbering = Numbering{kind, organ, day,
                            u"\u0001单号"_s + QString::number(QRandomGenerator::global()->generate64(), 36) +
                                u"\u0001"_s};
    return m_numbering->mark;
}

std::optional<Database::Statement> WriteBatch::numberedStatement() const {
    // WITH note_no AS (the number), w0 AS (write), ... SELECT no FROM note_no;
    // a value holding the mark becomes the number, or text around it.
    Database::Statement st;
    st.sql = u"WITH note_no AS ("_s + nextNoteNoSql(m_numbering->kind) + u")"_s;
    st.values = nextNoteSqlValues(m_numbering->kind, m_numbering->organ, m_numbering->day);
    const QString& mark = m_numbering->mark;
    for (qsizetype w = m_numberedFrom; w < m_writes.size(); ++w) {
        const Write& write = m_writes.at(w);
        const QString sql = replacePlaceholders(write.sql, [&](int i) {
            const QVariant& v = write.values.at(i);
            if (v.metaType().id() != QMetaType::QString) {
                st.values.append(v);
                return u"?"_s;
            }
            const QString text = v.toString();
            const qsizetype at = text.indexOf(mark);
            if (at < 0) {
                st.values.append(v);
                return u"?"_s;
            }
            if (text.size() == mark.size()) return u"(SELECT no FROM note_no)"_s;
            st.values.append(text.left(at));
            st.values.append(text.mid(at + mark.size()));
            return u"(CAST(? AS TEXT) || (SELECT no FROM note_no) || CAST(? AS TEXT))"_s;
        });
        st.sql += u", w"_s + QString::number(w - m_numberedFrom) + u" AS ("_s + sql + u")"_s;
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
            // The writes without the number first, then the lock and the rest.
            QList<Database::Statement> statements = statementsOf(0, m_numberedFrom);
            statements.append({m_db.dialect().lockKeyStatement(), {noteLockKey(n.kind, n.organ)}});
            statements.append(*writes);
            try {
                if (const std::optional<QString> no = m_db.runAndCommit(statements)) {
                    tx.committedWithWrites();
                    m_writes.clear();
                    m_numberedFrom = 0;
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
    const QString& mark = n.mark;
    for (Write& w : m_writes)
        for (QVariant& v : w.values)
            if (v.metaType().id() == QMetaType::QString && v.toString().contains(mark))
                v = v.toString().replace(mark, no.value());
    run();
    tx.commit();
    return no.value();
}

} // namespace tarvik
