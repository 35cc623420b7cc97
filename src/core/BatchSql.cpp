#include "core/BatchSql.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
constexpr int kSizes[] = {64, 32, 16, 8, 4, 2, 1};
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
    // A statement carries at most 65535 values.
    constexpr qsizetype kMaxValues = 65535;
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

} // namespace tarvik
