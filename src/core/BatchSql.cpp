#include "core/BatchSql.h"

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

void insertRows(Database& db, const QString& head, const QString& group, const QList<QVariantList>& rows) {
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
        for (int i = 0; i < n; ++i) {
            if (i) text += QStringLiteral(", ");
            text += group;
        }
        Query q(db, text);
        for (int i = 0; i < n; ++i) q.bindAll(rows.at(start + i));
        q.exec();
        start += n;
    }
}

} // namespace tarvik
