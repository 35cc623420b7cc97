#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/Renderer.h"
#include "warehouse/IssueTypes.h"
#include "warehouse/SourceDocuments.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

class PostingRun;

// One line of an issue note as the entry window holds it.
struct IssueLine {
    QString warehouse;    // 仓库编号 (a line without one is skipped at save)
    QString material;     // 物料编号
    QString name;         // 物料名称 (shown, not stored)
    QString size;         // 规格 (shown, not stored)
    QString unit;         // 单据单位
    double quantity = 0;  // 出库数量
    double price = 0;     // 单价: the stock row's average cost (shown; the save takes the locked row's)
    double stock = 0;     // 库存数量: the stock on hand when the line was filled (shown)
    QString order;        // 生产单号 (delivery issues)
    QString remark;       // 备注 (the customer order number on delivery issues)
    double billPrice = 0; // 送货单价 (delivery issues)
    // 金额合计 rounded to 2 decimals, and the stock value taken out by that
    // amount (issues a requisition plan writes).
    bool roundedAmount = false;

    double amount() const;     // 金额合计 = 出库数量 × 单价, not rounded unless roundedAmount
    double billAmount() const; // 送货金额 = 出库数量 × 送货单价, rounded to 2 decimals
    // Painted yellow: 出库数量 above 库存数量, both at 3 decimals.
    bool short_() const;
};

// An issue note (Lib_出库单主表 with its lines).
struct GoodsIssue {
    QString number;      // 出库单号 (drawn at save)
    QDate date;          // 日期
    QString refNo;       // 对应单号: the source document
    QString typeCode;    // 类型编号
    QString typeName;    // 类型名称 (read only)
    QString partyCode;   // 单位编号: department, customer or supplier
    QString partyName;   // 签收单位
    QString signer;      // 签收人
    QString storekeeper; // 仓管员
    QString order;       // 生产单号 (requisition issues; hidden)
    QString remark;      // 备注
    QString payment;     // 支付方式 (read only: from the source document)
    QList<IssueLine> lines;

    double total() const; // the footer sum of 金额合计, rounded to 2 decimals
};

// The issue query's criteria: a text searched in one fixed column and a date
// range (both ends inclusive).
struct IssueFilter {
    QString column; // one of GoodsIssueService::criteriaColumns()
    QString text;
    QDate from, to;
};

// Goods issue notes: entry with every issue type, the source documents an
// issue is filled from (offered by the modules that own them), query,
// display and print. A save runs through the posting runner: the source is
// locked and checked by its module, the stock rows locked and each
// material's total checked against its locked row, the lines posted at the
// row's average cost, then the number with header, lines, journal, the
// source's own effects and the log line.
class GoodsIssueService {
public:
    explicit GoodsIssueService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 出库单录入
    static QString findFunction();  // 出库单查询
    static QString savedMessage();  // 新建的出库单信息保存成功!
    static QString shortMessage();  // 所需出库的物料最少有一种是库存不足, 不能出库!

    // Issue types (codes beginning with "2"), by code: (code, name).
    QList<QPair<QString, QString>> issueTypes() const;
    QString typeName(const QString& code) const;
    QString previewNumber(const QDate& day) const;

    bool sourceAvailable(const IssueType& type) const;
    DocumentRows sources(const IssueType& type, const QString& text) const;
    // An issue filled from a chosen source document: header fields and lines,
    // each line with 库存数量 and 单价 of its stock row (organisation,
    // material, warehouse; zeros without one).
    ResultOf<GoodsIssue> fromSource(const IssueType& type, const QString& number) const;
    // A line for a material chosen in the material picker; refused with
    // "该项物料从来没有入过仓库, 不能出库!" without a stock row.
    ResultOf<IssueLine> materialLine(const QString& material) const;
    // The customer code of a name typed into "签收单位："; nullopt when unknown.
    std::optional<QString> customerByName(const QString& name) const;

    // Stores a new issue under a number drawn inside the save; returns it.
    ResultOf<QString> save(const GoodsIssue& issue);
    // The same, entered by another function's window (its rights gate the
    // save): without refRequired 对应单号 may stay empty; a line short of
    // stock is refused with `shortMessage`.
    ResultOf<QString> save(const GoodsIssue& issue, const QString& function, bool refRequired,
                           const QString& shortMessage);

    std::optional<GoodsIssue> load(const QString& number) const;
    static QStringList criteriaColumns();
    DocumentRows find(const IssueFilter& filter) const;
    // Prints a stored issue: 出库单新 with amounts (capital total in Memo29), 出库单NO without.
    ResultOf<RenderedReport> print(const QString& function, const QString& number, bool withAmounts) const;

    // ---- the issue posting other saves reuse (delivery notes, requisitions)

    // Inside a posting save, after the stock rows are locked: checks each
    // material's total quantity (3 decimals) against its locked stock row
    // (by `lookup`: with OrganMaterialWarehouse each material and warehouse
    // against the row of that warehouse) and refuses with `shortMessage`
    // when one falls short, before posting anything; then posts every line
    // with a material, a warehouse and a non-zero quantity at the row's
    // average cost, which it writes into the line's price. The journal type
    // is `typeCode`; lines left out (no warehouse, zero quantity) are
    // removed from `lines`.
    static Result postLines(PostingRun& run, const QString& typeCode, const QDate& date, QList<IssueLine>& lines,
                            const QString& shortMessage, StockLookup lookup = StockLookup::OrganMaterial);
    // Adds the issue's header, its lines and the journal of postLines to the
    // run's writes under `number`.
    static void write(PostingRun& run, const GoodsIssue& issue, const QString& number);

private:
    const AppContext& m_ctx;
    mutable QHash<QString, QString> m_typeNames; // code -> name
};

} // namespace tarvik
