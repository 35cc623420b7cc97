#pragma once

#include "core/Session.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace tarvik {

class WriteBatch;

// The open items a stock document owes or is owed (payables of receipts,
// receivables of deliveries), kept by the finance module.
struct PayableItem {
    QString providerNo;  // 供应商编号: the receipt's delivering unit
    QString receiptNo;   // 入库单号: the goods receipt number
    QString refNo;       // 对应单号: the document the receipt refers to (e.g. the purchase order)
    QDate date;          // 日期: the receipt date
    double amount = 0;   // 单据金额
    QString remark;      // 备注: the receipt's movement type name ("采购入库", …)
};

// One receivable item (a row of Cas_应收款信息表) as a delivery note, a
// customer return or a goods issue creates it. 已收金额 starts at 0 and
// 完成标志 at 0; 款项类别 is "应收货款". Amounts are stored as given: the
// creating document rounds them by its own rule (2 decimals for delivery
// notes, 4 for returns).
struct ReceivableItem {
    QString clientNo;      // 客户编号
    QString orderNo;       // 订单编号: the customer's order number
    QString refNo;         // 对应单号: the creating document's number
    QString deliveredBy;   // 送货员
    double amount = 0;     // 单据金额 (negative for returns)
    QDate date;            // 日期
    QString materialNo;    // 物料编号 (line items only)
    QString materialName;  // 物料描述
    QString unit;          // 单位
    double quantity = 0;   // 数量
    double price = 0;      // 单价
    double lineAmount = 0; // 金额合计
    QString documentKind;  // 单据类别: "送货单" or "退货单"
};

class PartyLedger {
public:
    virtual ~PartyLedger() = default;
    // Adds one payable of the session's organisation to the save's writes.
    virtual void addPayable(const PayableItem& item, WriteBatch& batch) = 0;
    // Adds one receivable of the session's organisation to the save's writes.
    virtual void addReceivable(const ReceivableItem& item, WriteBatch& batch) = 0;
    // Locks the receivables a document created (对应单号 = documentNo, in the
    // session's organisation) for the rest of the transaction and says
    // whether any of them was settled in part or in full (已收金额 ≠ 0 or
    // 完成标志 = 1): a document whose items were received on is left alone.
    virtual bool receivablesSettled(const QString& documentNo) = 0;
    // Removes every receivable a document created, inside the caller's
    // transaction; returns how many were removed.
    virtual int removeReceivables(const QString& documentNo) = 0;
};
using PartyLedgerFactory = std::function<std::unique_ptr<PartyLedger>(const AppContext&)>;
void registerPartyLedger(PartyLedgerFactory factory);
// Throws DbError when no module keeps the open items (the program always registers one).
std::unique_ptr<PartyLedger> partyLedger(const AppContext& ctx);

} // namespace tarvik
