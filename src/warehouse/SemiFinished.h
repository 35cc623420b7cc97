#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/GoodsReceipts.h"

#include <QString>

namespace tarvik {

// Semi-finished goods (film rolls between processes) moved between the
// workshops and their warehouse: receipt notes of type "106" and issue notes
// of type "206", entered by windows of their own. Each line carries the
// warehouse chosen in the window and posts to the stock row of
// (organisation, material, that warehouse): a receipt makes the row there
// when it is missing and rounds the new average cost to 6 decimals; an
// issue takes each material's lines together against that row, as locked
// by the save. The notes are ordinary receipts and issues otherwise.
class SemiFinishedService {
public:
    explicit SemiFinishedService(const AppContext& ctx) : m_ctx(ctx), m_receipts(ctx), m_issues(ctx) {}

    static QString receiptFunction(); // 半成品入库
    static QString issueFunction();   // 半成品出库
    static QString receiptType();     // 106
    static QString issueType();       // 206
    static QString receiptPickTag();  // 半成品入库录入: the pickers the receipt opens know it
    static QString issuePickTag();    // 半成品出库录入
    static QString noWarehouseMessage(); // a line is picked before the receiving warehouse is chosen

    // A receipt line for a material of the receiving warehouse: its master
    // data, the warehouse, and 单价 = its 参考销价.
    ResultOf<ReceiptLine> receiptLine(const QString& material, const QString& warehouse) const;
    // An issue line for a material of the issuing warehouse: 库存数量 and
    // 单价 (average cost) of its stock row there; refused without one.
    ResultOf<IssueLine> issueLine(const QString& material, const QString& warehouse) const;

    // Store a new note of the fixed type under a number drawn inside the
    // save (function receiptFunction / issueFunction); return the number.
    ResultOf<QString> saveReceipt(const GoodsReceipt& receipt);
    ResultOf<QString> saveIssue(const GoodsIssue& issue);

    GoodsReceiptService& receipts() { return m_receipts; }
    GoodsIssueService& issues() { return m_issues; }

private:
    const AppContext& m_ctx;
    GoodsReceiptService m_receipts;
    GoodsIssueService m_issues;
};

} // namespace tarvik
