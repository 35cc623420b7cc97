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

class PartyLedger {
public:
    virtual ~PartyLedger() = default;
    // Adds one payable of the session's organisation to the save's writes.
    virtual void addPayable(const PayableItem& item, WriteBatch& batch) = 0;
};
using PartyLedgerFactory = std::function<std::unique_ptr<PartyLedger>(const AppContext&)>;
void registerPartyLedger(PartyLedgerFactory factory);
// Throws DbError when no module keeps the open items (the program always registers one).
std::unique_ptr<PartyLedger> partyLedger(const AppContext& ctx);

} // namespace tarvik
