#include "core/BatchSql.h"
#include "core/WriteCheck.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
constexpr int kSizes[] = {64, 32, 16, 8, 4, 2, 1};
// A statement carries at most 65535 values.
constexpr qsizetype kMaxValues = 65535;
} // namespace

QString pgTextArray(const QStringList& keys) {
    QString s = QStringLiteral("{");
    for (const QString& k : keys) {
        if (s.size() > 1) s += u',';
        s += u'"';
        for (const QChar c : k) {
            if (c == u'"' || c == u'\\') s += u'\\';
            s += c;
        }
        s += u'"';
    }
    s += u'}';
    return s;
}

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

void WriteBatch::add(const QString& sql, const QVariantList& values) {
    // Checked here: on PostgreSQL the writes reach the server joined into
    // statements of other shapes. A number's mark counts as the number.
    QList<StandIn> numbers;
    for (const Numbering& n : std::as_const(m_numberings))
        numbers.append({n.mark, int(composeNoteNo(n.organ, n.kind.prefix, n.day, 1).size())});
    checkTextWidths(sql, values, numbers);
    m_writes.append({sql, values});
}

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
    for (const Numbering& n : std::as_const(m_numberings))
        if (n.kind.table == kind.table && n.kind.column == kind.column)
            throw DbError(u"一次保存只能生成一个%1编号"_s.arg(kind.caption));
    // Stands for the number until it is drawn: control characters around a
    // random part, so that no text a user enters can be taken for it.
    if (m_numberings.isEmpty()) m_numberedFrom = m_writes.size();
    m_numberings.append(Numbering{kind, organ, day,
                                  u"\u0001单号"_s + QString::number(QRandomGenerator::global()->generate64(), 36) +
                                      u"\u0001"_s});
    return m_numberings.last().mark;
}

QList<const WriteBatch::Numbering*> WriteBatch::lockOrder() const {
    QList<const Numbering*> order;
    for (const Numbering& n : m_numberings) order.append(&n);
    std::sort(order.begin(), order.end(), [](const Numbering* a, const Numbering* b) {
        return noteLockKey(a->kind, a->organ) < noteLockKey(b->kind, b->organ);
    });
    return order;
}

namespace {

// A text value with the marks of numbers in it, as SQL: "?" when it holds
// none, the number's expression when it is a mark, else the pieces around
// the marks joined to them.
QString markedValue(const QString& text, const QStringList& marks, const QStringList& numbers, QVariantList& values) {
    QString sql;
    qsizetype from = 0;
    while (true) {
        qsizetype at = -1;
        int which = -1;
        for (int m = 0; m < marks.size(); ++m) {
            const qsizetype i = text.indexOf(marks.at(m), from);
            if (i >= 0 && (at < 0 || i < at)) {
                at = i;
                which = m;
            }
        }
        if (at < 0) break;
        if (at > from) {
            sql += (sql.isEmpty() ? u""_s : u" || "_s) + u"CAST(? AS TEXT)"_s;
            values.append(text.mid(from, at - from));
        }
        sql += (sql.isEmpty() ? u""_s : u" || "_s) + numbers.at(which);
        from = at + marks.at(which).size();
    }
    if (sql.isEmpty()) {
        values.append(text);
        return u"?"_s;
    }
    if (from < text.size()) {
        sql += u" || CAST(? AS TEXT)"_s;
        values.append(text.mid(from));
    }
    return u"("_s + sql + u")"_s;
}

} // namespace

QList<Database::Statement> WriteBatch::numberedStatements() const {
    // Each number is drawn into a setting of the transaction; the writes
    // read it where a value holds its mark, so that every write keeps a text
    // of its own shape (prepared once per connection) and the server plans
    // small statements. A number that cannot be drawn stays unset: the
    // writes then carry NULL and the header's NOT NULL number refuses them.
    QList<Database::Statement> out;
    QStringList marks, answer;
    for (int i = 0; i < m_numberings.size(); ++i) {
        const Numbering& n = m_numberings.at(i);
        const QString setting = u"tarvik.note_no"_s + QString::number(i);
        out.append({u"SELECT set_config('"_s + setting + u"', n.no, true) FROM ("_s + nextNoteNoSql(n.kind) +
                        u") AS n WHERE n.no IS NOT NULL"_s,
                    nextNoteSqlValues(n.kind, n.organ, n.day)});
        marks << n.mark;
        answer << u"NULLIF(current_setting('"_s + setting + u"', true), '')"_s;
    }
    for (qsizetype w = m_numberedFrom; w < m_writes.size(); ++w) {
        const Write& write = m_writes.at(w);
        Database::Statement st;
        st.sql = replacePlaceholders(write.sql, [&](int i) {
            const QVariant& v = write.values.at(i);
            if (v.metaType().id() != QMetaType::QString) {
                st.values.append(v);
                return u"?"_s;
            }
            return markedValue(v.toString(), marks, answer, st.values);
        });
        out.append(st);
    }
    out.append({u"SELECT "_s + answer.join(u" || ' ' || "_s), {}});
    return out;
}

ResultOf<QString> WriteBatch::commitNumbered(Transaction& tx) {
    const ResultOf<QStringList> numbers = commitNumbers(tx);
    if (!numbers) return numbers.status();
    return numbers.value().value(0);
}

ResultOf<QStringList> WriteBatch::commitNumbers(Transaction& tx) {
    if (m_numberings.isEmpty()) throw DbError(u"保存的单据没有要生成的单据编号"_s);
    const QList<const Numbering*> order = lockOrder();
    // The refusal of the first number that cannot be drawn, read the usual way.
    const auto refusal = [&]() -> std::optional<Result> {
        for (const Numbering* n : order)
            if (const ResultOf<QString> usual = nextNoteNo(m_db, n->organ, n->kind, n->day); !usual)
                return usual.status();
        return std::nullopt;
    };
    if (m_db.isPostgres() && m_db.transactionDepth() == 1) {
        {
            // The writes without a number first, then the locks, the numbers
            // and the rest, each write a statement of its own.
            QList<Database::Statement> statements;
            for (qsizetype w = 0; w < m_numberedFrom; ++w) statements.append({m_writes.at(w).sql, m_writes.at(w).values});
            for (const Numbering* n : order)
                statements.append({m_db.dialect().lockKeyStatement(), {noteLockKey(n->kind, n->organ)}});
            statements.append(numberedStatements());
            try {
                if (const std::optional<QString> answer = m_db.runAndCommit(statements)) {
                    tx.committedWithWrites();
                    m_writes.clear();
                    m_numberings.clear();
                    m_numberedFrom = 0;
                    return answer->split(u' ');
                }
            } catch (const DbError& e) {
                if (e.connectionLost()) throw;
                tx.rollback();
                // Nothing was written; a number that could not be drawn is
                // refused with the usual message.
                if (const std::optional<Result> refused = refusal()) return *refused;
                throw;
            }
        }
    }
    QHash<QString, QString> drawn; // mark -> number
    for (const Numbering* n : order) {
        const ResultOf<QString> no = nextNoteNo(m_db, n->organ, n->kind, n->day);
        if (!no) {
            tx.rollback();
            return no.status();
        }
        drawn.insert(n->mark, no.value());
    }
    for (Write& w : m_writes)
        for (QVariant& v : w.values) {
            if (v.metaType().id() != QMetaType::QString || !v.toString().contains(u'\u0001')) continue;
            QString text = v.toString();
            for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) text.replace(it.key(), it.value());
            v = text;
        }
    QStringList numbers;
    for (const Numbering& n : std::as_const(m_numberings)) numbers << drawn.value(n.mark);
    // One after the other, as on the pipeline: a write may read what an
    // earlier one wrote.
    for (const Write& w : std::as_const(m_writes)) Query(m_db, w.sql).bindAll(w.values).exec();
    m_writes.clear();
    m_numberedFrom = 0;
    m_numberings.clear();
    tx.commit();
    return numbers;
}

} // namespace tarvik
