#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarvik {

class Query;

// What the stock query lists: the organisation's stock rows narrowed by a
// warehouse, a material category and a text in one material column, in the
// default order (物料编号, 仓库编号) or by one of the sortable columns.
struct StockCriteria {
    QString warehouse; // 仓库编号; empty: every warehouse
    QString category;  // 类别编号; empty: every category
    QString column;    // one of StockQueryService::searchColumns(); another: no text criterion
    QString text;      // contained in the column (trimmed); empty: no text criterion
    QString sortColumn; // one of StockQueryService::sortColumns(); another or empty: the default order
    bool descending = false;
};

// The database's sums over every row of a stock list (however few are fetched).
struct StockTotals {
    double quantity = 0; // 实有库存
    double cost = 0;     // 库存成本 (0 for a user who may not see costs)
};

// What the stock alarm lists: on opening the rows clearly below their
// minimum (实有库存 + 0.0001 < 最低库存量); a query the rows below their
// minimum, or, with `belowOnly` off, below the minimum or above the maximum;
// narrowed by a text in one of alarmColumns().
struct AlarmCriteria {
    bool opening = false;
    bool belowOnly = true;
    QString column;
    QString text;
};

// One component of a product against the stock of the organisation.
struct ComparisonLine {
    QString material; // 子物料号
    QString description, size, unit;
    double stock = 0;   // 库存数量: 实有库存 of the component's first stock row, 0 without one
    double average = 0; // 平均成本 of that row (0 for a user who may not see costs)
    double need = 0;    // 生产数量 × 数量 × (1 + 损耗率), to 3 decimals
    double difference() const;
    double cost() const; // 平均成本 × 需要数量, to 4 decimals
};

// The three read-only stock windows: the stock query, the stock alarm and
// the comparison of a product's bill of materials with stock. Costs are
// read only for users with 全查 on the window's function.
class StockQueryService {
public:
    explicit StockQueryService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString stockFunction();   // 库存物料查询
    static QString alarmFunction();   // 库存量报警
    static QString compareFunction(); // 仓库物料比对

    // The material columns a stock query text is searched in (物料描述 first).
    static QStringList searchColumns();
    // The columns whose title orders the stock query.
    static QStringList sortColumns();
    // The columns an alarm text is searched in (物料描述 is the default).
    static QStringList alarmColumns();
    // A row the alarm paints: its minimum above its stock, both to 3 decimals.
    static bool belowMinimum(double stock, double minimum);

    // The organisation's warehouses and material categories, (code, name) by code.
    QList<QPair<QString, QString>> warehouses() const;
    QList<QPair<QString, QString>> categories() const;

    // The stock list as an executed query, to be read as far as it is shown:
    // 序号, 仓库编号, 仓库名称, 物料编号, 物料描述, 规格, 单位, 实有库存,
    // 在途库存, 在产库存, 委外库存, 平均成本, 库存成本, 条形码, 存放位置,
    // 备注, 客户名称 (平均成本 and 库存成本 null without 全查).
    std::unique_ptr<Query> stockQuery(const StockCriteria& criteria) const;
    // The same rows read at once.
    DataSet stock(const StockCriteria& criteria) const;
    StockTotals stockTotals(const StockCriteria& criteria) const;
    bool mayShowCosts() const;

    // The alarm list: 物料编号, 物料描述, 规格, 单位, 实有库存, 在途库存,
    // 最高库存量, 最低库存量, 仓库名称, ordered by 物料编号.
    DataSet alarm(const AlarmCriteria& criteria) const;

    // The product's bill of materials by 子物料号 for `quantity` units of it,
    // each component with the organisation's stock.
    ResultOf<QList<ComparisonLine>> compare(const QString& product, double quantity) const;
    bool mayShowComparisonCosts() const;

private:
    // FROM and WHERE of the stock list with their values.
    QString stockFrom(const StockCriteria& criteria, QVariantList& values) const;

    const AppContext& m_ctx;
};

} // namespace tarvik
