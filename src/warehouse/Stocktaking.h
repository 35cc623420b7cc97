#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One line of a stocktaking note as the entry window holds it.
struct StocktakingLine {
    QString warehouse;     // 仓库编号: the warehouse of the counted stock row
    QString material;      // 物料编号
    QString name;          // 物料名称 (shown, not stored)
    QString unit;          // 单位
    double difference = 0; // 数量 ("差异数量"): positive surplus, negative loss
    double price = 0;      // 单价: unit value of the difference (the row's 平均成本 when picked)
    QString remark;        // 备注

    double amount() const; // 金额合计 = 单价 × 差异数量 (quantity at 3 decimals), not rounded
};

// A stocktaking note (Lib_盘点单主表 with its lines).
struct StocktakingNote {
    QString number;      // 盘点单号 (drawn at save)
    QDate date;          // 盘点日期 (also 日期)
    QString counter;     // 盘点员
    QString storekeeper; // 仓管员
    QString remark;      // 备注
    QList<StocktakingLine> lines;

    double total() const; // the footer sum of 金额合计, rounded to 2 decimals
};

// The query's criteria: a text searched in one fixed column, and a date
// range (both ends inclusive).
struct StocktakingFilter {
    QString column; // one of StocktakingService::criteriaColumns()
    QString text;
    QDate from, to;
};

// Stocktaking: the count sheet of a warehouse, and the difference notes
// that adjust the stock rows at once. A save runs through the posting
// runner: the stock rows of the note's materials locked in material order,
// each line checked against its row and posted as a stocktaking difference
// ("301"), then the number with header, lines, journal and log line. Stored
// notes are never changed or deleted.
class StocktakingService {
public:
    explicit StocktakingService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString countFunction(); // 仓库盘点
    static QString entryFunction(); // 盘点差异录入
    static QString findFunction();  // 盘点差异查询
    static QString savedMessage();
    static QString duplicateMessage();   // a material already on the note
    static QString neverStockedMessage(); // no stock row to adjust

    // The organisation's warehouses by 仓库编号: 仓库编号, 仓库名称, 仓库用途, 成品仓标志.
    DataSet warehouses() const;
    // The organisation's stock rows in a warehouse by 物料编号: 仓库编号,
    // 物料编号, 物料描述, 规格, 单位, 实有库存.
    DataSet stock(const QString& warehouse) const;
    // Prints the count sheet (layout 盘点表) of the rows a window shows
    // (as stock() gave them); rights "打印" of `function`.
    ResultOf<RenderedReport> printCountSheet(const QString& function, const QString& warehouseName,
                                             const DataSet& shown) const;

    QString previewNumber(const QDate& day) const;
    // A line for a material chosen in the material picker: refused when
    // `onNote` holds it already, or when the organisation has no stock row
    // of it in the material's warehouse; the unit price is the row's 平均成本.
    ResultOf<StocktakingLine> materialLine(const QString& material, const QStringList& onNote) const;

    // Stores a new note under a number drawn inside the save; returns it.
    // Lines without a material or with a zero difference are left out; a
    // note with none left is refused.
    ResultOf<QString> save(const StocktakingNote& note);

    std::optional<StocktakingNote> load(const QString& number) const;
    static QStringList criteriaColumns();
    // The organisation's notes: 盘点单号, 盘点日期, 盘点员, 仓管员, 备注.
    DataSet find(const StocktakingFilter& filter) const;
    // Prints a stored note with the print format "盘点单" (layout 盘点差异单).
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

private:
    const AppContext& m_ctx;
};

} // namespace tarvik
