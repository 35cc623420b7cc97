/*
 * Serves the stock list, stock alarm and BOM comparison windows. Fixed captions map to SQL
 * expressions, so any user-chosen column or sort is always one of a known list. stockFrom builds
 * the shared FROM/WHERE part, which the stock list and its totals both use, so the two always
 * filter alike. Cost values are returned only when the user may see everything in the matching
 * function; otherwise they come back as NULL or zero.
 */
#include "warehouse/StockQueries.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// A fixed column name to the expression it stands for; empty when the name
// is not one of the list's.
QString expressionOf(const QList<QPair<QString, QString>>& columns, const QString& name) {
    // Linear search in which the first caption that matches wins. An unknown or empty name returns
    // an empty expression, and callers then skip the criterion or the sort.
    for (const auto& [caption, expr] : columns)
        if (caption == name) return expr;
    return {};
}

// The search captions of the stock list. The list is a function-local static, so it is built once
// on first use.
const QList<QPair<QString, QString>>& stockSearch() {
    static const QList<QPair<QString, QString>> c{{u"物料描述"_s, u"m.物料描述"_s}, {u"物料编号"_s, u"m.物料编号"_s},
                                                  {u"规格"_s, u"m.规格"_s},         {u"条形码"_s, u"m.条形码"_s},
                                                  {u"备注"_s, u"m.备注"_s},         {u"存放位置"_s, u"m.存放位置"_s}};
    return c;
}

// The sort captions include the stock counters. 库存成本 is dropped again by stockQuery when costs are
// hidden.
const QList<QPair<QString, QString>>& stockSort() {
    static const QList<QPair<QString, QString>> c{
        {u"物料描述"_s, u"m.物料描述"_s}, {u"规格"_s, u"m.规格"_s},         {u"条形码"_s, u"m.条形码"_s},
        {u"实有库存"_s, u"s.实有库存"_s}, {u"在途库存"_s, u"s.在途库存"_s}, {u"库存成本"_s, u"s.库存成本"_s},
        {u"在产库存"_s, u"s.在产库存"_s}, {u"委外库存"_s, u"s.委外库存"_s}};
    return c;
}

const QList<QPair<QString, QString>>& alarmSearch() {
    static const QList<QPair<QString, QString>> c{{u"物料编号"_s, u"s.物料编号"_s},
                                                  {u"物料描述"_s, u"m.物料描述"_s},
                                                  {u"规格"_s, u"m.规格"_s},
                                                  {u"仓库名称"_s, u"w.仓库名称"_s}};
    return c;
}

// Captions are returned in list order, which is the order the windows offer them.
QStringList captions(const QList<QPair<QString, QString>>& columns) {
    QStringList out;
    for (const auto& c : columns) out << c.first;
    return out;
}

// The SQL must have exactly one placeholder, the organisation. Each row becomes a (code, name)
// pair.
QList<QPair<QString, QString>> codeNames(Database& db, const QString& sql, const QString& organ) {
    QList<QPair<QString, QString>> out;
    Query q(db, sql);
    q.bind(organ).exec();
    while (q.next()) out.append({q.text(0), q.text(1)});
    return out;
}

// A tie-break appended to every stock list, so rows that are equal on the chosen sort keep a fixed
// order.
constexpr char16_t kStockOrder[] = u"s.物料编号, s.仓库编号, s.序号";

} // namespace

// The result is positive when stock covers the need: stock 10 and need 12.5 give -2.5.
double ComparisonLine::difference() const { return roundQty(stock - need); }
// Valued at the average cost and rounded to 4 decimals: average 2.5 × need 3 = 7.5.
double ComparisonLine::cost() const { return roundTo(average * need, 4); }

QString StockQueryService::stockFunction() { return u"库存物料查询"_s; }
QString StockQueryService::alarmFunction() { return u"库存量报警"_s; }
QString StockQueryService::compareFunction() { return u"仓库物料比对"_s; }

QStringList StockQueryService::searchColumns() { return captions(stockSearch()); }
QStringList StockQueryService::sortColumns() { return captions(stockSort()); }
QStringList StockQueryService::alarmColumns() { return captions(alarmSearch()); }

// Both values are rounded first, so rounding noise never flags a material, and equal values are
// not below.
bool StockQueryService::belowMinimum(double stock, double minimum) { return roundQty(minimum) > roundQty(stock); }

QList<QPair<QString, QString>> StockQueryService::warehouses() const {
    return codeNames(m_ctx.db(), u"SELECT 仓库编号, 仓库名称 FROM Bas_仓库信息表 WHERE 机构编号 = ? ORDER BY 仓库编号"_s,
                     m_ctx.organCode());
}

QList<QPair<QString, QString>> StockQueryService::categories() const {
    return codeNames(m_ctx.db(), u"SELECT 类别编号, 类别名称 FROM Bas_物料类别表 WHERE 机构编号 = ? ORDER BY 类别编号"_s,
                     m_ctx.organCode());
}

bool StockQueryService::mayShowCosts() const { return canSeeAll(m_ctx, stockFunction()); }
bool StockQueryService::mayShowComparisonCosts() const { return canSeeAll(m_ctx, compareFunction()); }

QString StockQueryService::stockFrom(const StockCriteria& criteria, QVariantList& values) const {
    // The warehouse and the customer are unique by their keys: joining them
    // never repeats a stock row.
    QString sql = u" FROM Lib_库存信息表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                  u"LEFT JOIN Bas_仓库信息表 w ON w.仓库编号 = s.仓库编号 "
                  u"LEFT JOIN Bas_客户信息表 c ON c.机构编号 = s.机构编号 AND c.客户编号 = m.客户编号 "
                  u"WHERE s.机构编号 = ?"_s;
    // Values are appended in placeholder order, with the organisation first. The caller's SELECT
    // part must therefore add no placeholders of its own.
    values << m_ctx.organCode();
    if (!criteria.warehouse.isEmpty()) appendCriterion(sql, values, u"s.仓库编号"_s, criteria.warehouse, true);
    if (!criteria.category.isEmpty()) appendCriterion(sql, values, u"m.类别编号"_s, criteria.category, true);
    const QString text = criteria.text.trimmed();
    // An empty trimmed text or an unknown column adds no text criterion.
    if (const QString expr = expressionOf(stockSearch(), criteria.column); !text.isEmpty() && !expr.isEmpty())
        appendCriterion(sql, values, expr, text, false);
    return sql;
}

std::unique_ptr<Query> StockQueryService::stockQuery(const StockCriteria& criteria) const {
    const bool costs = mayShowCosts();
    QVariantList values;
    // Without cost rights the two columns still exist as NULL, so the data set keeps the same
    // columns either way.
    QString sql = u"SELECT s.序号, s.仓库编号, w.仓库名称, s.物料编号, m.物料描述, m.规格, m.单位, s.实有库存, s.在途库存, "
                  u"s.在产库存, s.委外库存, "_s +
                  (costs ? u"s.平均成本, s.库存成本"_s : u"NULL AS 平均成本, NULL AS 库存成本"_s) +
                  u", m.条形码, m.存放位置, m.备注, c.客户名称"_s + stockFrom(criteria, values) + u" ORDER BY "_s;
    QString sort = expressionOf(stockSort(), criteria.sortColumn);
    // Sorting by a hidden cost would let the row order reveal it, so that sort falls back to the
    // tie-break alone.
    if (sort == u"s.库存成本"_s && !costs) sort.clear();
    // Descending applies only to the chosen column; the tie-break always stays ascending.
    if (!sort.isEmpty()) sql += sort + (criteria.descending ? u" DESC, "_s : u", "_s);
    sql += QString::fromUtf16(kStockOrder);
    auto q = std::make_unique<Query>(m_ctx.db(), sql);
    q->bindAll(values).exec();
    return q;
}

DataSet StockQueryService::stock(const StockCriteria& criteria) const {
    const std::unique_ptr<Query> q = stockQuery(criteria);
    return dataSetFromQuery(u"MainDB"_s, *q);
}

StockTotals StockQueryService::stockTotals(const StockCriteria& criteria) const {
    QVariantList values;
    // This uses the same stockFrom as the list, so the totals cover exactly the listed rows.
    // COALESCE turns an empty result into 0.
    Query q(m_ctx.db(), u"SELECT COALESCE(SUM(s.实有库存), 0), COALESCE(SUM(s.库存成本), 0)"_s + stockFrom(criteria, values));
    q.bindAll(values).exec();
    StockTotals t;
    if (q.next()) {
        t.quantity = q.num(0);
        // The cost sum is zeroed without cost rights, even though the query computed it.
        t.cost = mayShowCosts() ? q.num(1) : 0;
    }
    return t;
}

DataSet StockQueryService::alarm(const AlarmCriteria& criteria) const {
    QString sql = u"SELECT s.物料编号, m.物料描述, m.规格, m.单位, s.实有库存, s.在途库存, s.最高库存量, s.最低库存量, "
                  u"w.仓库名称 FROM Lib_库存信息表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                  u"LEFT JOIN Bas_仓库信息表 w ON w.仓库编号 = s.仓库编号 WHERE s.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    // In opening mode only shortages count, with a 0.0001 tolerance, and the text search is
    // ignored. For example, stock 4.99995 + 0.0001 = 5.00005 is not below a minimum of 5.
    if (criteria.opening) {
        // A hair below the minimum (rounding left over) is not short yet.
        sql += u" AND s.实有库存 + 0.0001 < s.最低库存量"_s;
    } else {
        // With belowOnly only shortages are listed; otherwise stock above the maximum is listed as
        // well.
        sql += criteria.belowOnly ? u" AND s.实有库存 < s.最低库存量"_s
                                  : u" AND (s.实有库存 < s.最低库存量 OR s.实有库存 > s.最高库存量)"_s;
        const QString text = criteria.text.trimmed();
        if (const QString expr = expressionOf(alarmSearch(), criteria.column); !text.isEmpty() && !expr.isEmpty())
            appendCriterion(sql, values, expr, text, false);
    }
    sql += u" ORDER BY s.物料编号, s.仓库编号, s.序号"_s;
    return loadDataSet(m_ctx.db(), u"MainDB"_s, sql, values);
}

ResultOf<QList<ComparisonLine>> StockQueryService::compare(const QString& product, double quantity) const {
    if (product.trimmed().isEmpty()) return Result::fail(u"请先选择要比对的产品!"_s);
    // Written as !(quantity > 0) so that a NaN quantity is rejected too.
    if (!(quantity > 0)) return Result::fail(u"生产数量必须大于0!"_s);
    const bool costs = mayShowComparisonCosts();
    // The component's first stock row of this organisation (another
    // organisation's rows are not its stock).
    Query q(m_ctx.db(),
            u"SELECT b.子物料号, m.物料描述, m.规格, m.单位, b.数量, b.损耗率, s.实有库存, s.平均成本 "
            u"FROM Bas_物料BOM表 b LEFT JOIN Bas_物料信息表 m ON m.物料编号 = b.子物料号 "
            u"LEFT JOIN Lib_库存信息表 s ON s.序号 = (SELECT MIN(t.序号) FROM Lib_库存信息表 t "
            u"WHERE t.机构编号 = ? AND t.物料编号 = b.子物料号) "
            u"WHERE b.物料编号 = ? ORDER BY b.子物料号, b.序号"_s);
    // The first placeholder is the organisation in the subquery, and the second is the product.
    q.bind(m_ctx.organCode()).bind(product).exec();
    QList<ComparisonLine> lines;
    while (q.next()) {
        ComparisonLine l;
        l.material = q.text(0);
        l.description = q.text(1);
        l.size = q.text(2);
        l.unit = q.text(3);
        // Need is quantity × BOM quantity × (1 + loss rate), for example 100 × 2 × 1.05 = 210,
        // rounded as a quantity.
        l.need = roundQty(quantity * q.num(4) * (1 + q.num(5)));
        l.stock = q.num(6);
        // Average cost is zero without comparison cost rights, so cost() is zero as well.
        l.average = costs ? q.num(7) : 0;
        lines.append(l);
    }
    return lines;
}

} // namespace tarvik
