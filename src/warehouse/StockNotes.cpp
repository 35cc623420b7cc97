/*
 * Reads movement types by the leading characters of their code, caching a direction's names so
 * that repeated lookups need no query, and builds the organisation's list of stored receipt or
 * issue notes, joined with their type names, filtered by date range and an optional text search in
 * an allowed column.
 */
#include "warehouse/StockNotes.h"

#include "core/Database.h"
#include "core/Dates.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik {

QList<QPair<QString, QString>> movementTypes(Database& db, const QString& firstDigit) {
    Query q(db, u"SELECT 类型编号, 类型名称 FROM Bas_移动类型表 WHERE 类型编号 LIKE ? ORDER BY 类型编号"_s);
    // The LIKE pattern is the prefix followed by '%', so firstDigit "1" matches every code that
    // begins with 1.
    q.bind(firstDigit + u'%').exec();
    QList<QPair<QString, QString>> out;
    while (q.next()) out.append({q.text(0), q.text(1)});
    return out;
}

QString movementTypeName(Database& db, const QString& firstDigit, const QString& code, QHash<QString, QString>& names) {
    // The cache is filled only while empty: the first call loads the whole direction. A direction
    // with no types leaves it empty, so every later call reads again.
    if (names.isEmpty())
        for (const auto& [c, name] : movementTypes(db, firstDigit)) names.insert(c, name);
    // A code missing from the cache gets one direct lookup within the same prefix; the answer is
    // not added to names.
    if (const auto it = names.constFind(code); it != names.constEnd()) return *it;
    return db.scalar(u"SELECT 类型名称 FROM Bas_移动类型表 WHERE 类型编号 = ? AND 类型编号 LIKE ?"_s, {code, firstDigit + u'%'})
        .toString();
}

DataSet findStockNotes(const AppContext& ctx, const StockNoteQuery& query, const QString& column, const QString& text,
                       const QDate& from, const QDate& to) {
    // Table and columns are fixed text of the callers; values are bound.
    QString sql = u"SELECT "_s + query.select + u" FROM "_s + query.table +
                  u" h LEFT JOIN Bas_移动类型表 t ON t.类型编号 = h.类型编号 WHERE h.机构编号 = ?"_s;
    QVariantList values{ctx.organCode()};
    appendDayRange(sql, values, u"h.日期"_s, from, to);
    // The text applies only when the column is one of query.criteria, so no other column name ever
    // reaches the SQL text.
    if (!text.isEmpty() && query.criteria.contains(column)) {
        // 类型名称 belongs to the joined type table; every other criterion column is on the header.
        const QString expr = column == u"类型名称"_s ? u"t.类型名称"_s : u"h."_s + column;
        appendCriterion(sql, values, expr, text, false);
    }
    Query q(ctx.db(), sql + u" ORDER BY h."_s + query.numberColumn);
    q.bindAll(values).exec();
    return dataSetFromQuery({}, q);
}

} // namespace tarvik
