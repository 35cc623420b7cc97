#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "warehouse/PartyLedger.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tarvik {

class WriteBatch;

// One payable item (a row of Cas_应付款信息表) as a goods receipt creates it
// is a PayableItem (warehouse/PartyLedger.h): 已付金额 starts at 0 and
// 完成标志 at 0; the caller gives the rest.

// One receivable item (a row of Cas_应收款信息表) is a ReceivableItem
// (warehouse/PartyLedger.h).

// An item as the open-item queries list it.
struct OpenItem {
    qint64 id = 0;         // 序号
    QString partyNo;       // 客户编号 / 供应商编号
    QString documentNo;    // 对应单号 (receivables) / 入库单号 (payables)
    QString refNo;         // 订单编号 (receivables) / 对应单号 (payables)
    QDate date;
    double amount = 0;     // 单据金额
    double settled = 0;    // 已收金额 / 已付金额
    double open = 0;       // (单据金额 − settled) rounded to 2 decimals
    bool complete = false; // 完成标志
    QString kind;          // 单据类别 (receivables)
};

// Inserts one payable for the logged-in organisation; returns its 序号.
// Runs inside the caller's transaction when there is one. Throws DbError.
qint64 addPayable(const AppContext& ctx, const PayableItem& item);
// The same row, added to a batch of writes sent together (its key is not returned).
void addPayable(const AppContext& ctx, const PayableItem& item, WriteBatch& batch);

// Inserts one receivable for the logged-in organisation (款项类别 "应收货款");
// returns its 序号. Runs inside the caller's transaction when there is one.
qint64 addReceivable(const AppContext& ctx, const ReceivableItem& item);
// The same row, added to a batch of writes sent together.
void addReceivable(const AppContext& ctx, const ReceivableItem& item, WriteBatch& batch);

// Removes every receivable a document created (a delivery note modified or
// deleted); returns how many were removed.
int removeReceivablesOf(const AppContext& ctx, const QString& documentNo);

// Raises 已收金额 / 已付金额 of one item of the organisation by `amount`
// (relative update; the result is rounded to 2 decimals). Fails when the item
// is not the organisation's. Does not close items: call the closing function
// once at the end of the receipt or payment save.
Result settleReceivable(const AppContext& ctx, qint64 id, double amount);
Result settlePayable(const AppContext& ctx, qint64 id, double amount);

// One item a receipt or payment settles.
struct Settlement {
    qint64 id = 0;       // 序号 of the item
    QString documentNo;  // its document, to name it in a refusal
    double amount = 0;   // raised by this much
};

// Settles items of one party in one go, inside the caller's transaction:
// the items are locked in 序号 order and an item that is gone, complete or
// another party's is refused, naming it, before anything is written. With a
// batch the new settled amounts join it, each item this settlement covers
// marked complete with them (so the closing statement, which runs before the
// batch, need not see them); without, they are written at once.
Result settleReceivables(const AppContext& ctx, const QString& clientNo, const QList<Settlement>& items,
                         WriteBatch* batch = nullptr);
Result settlePayables(const AppContext& ctx, const QString& providerNo, const QList<Settlement>& items,
                      WriteBatch* batch = nullptr);

// The open items as the stock documents add them (registered at start-up).
void registerFinanceModule();

// Marks complete, with one statement, every open item of the organisation
// (of one party, when named: a receipt or payment closes its party's)
// whose amount is covered: 单据金额 and 已收金额 (已付金额) within half a fen.
// Returns how many items were closed.
int closeReceivables(const AppContext& ctx, const QString& clientNo = {});
int closePayables(const AppContext& ctx, const QString& providerNo = {});

// Open items (完成标志 = 0) of the organisation, by 序号; all parties when
// partyNo is empty.
QList<OpenItem> openReceivables(const AppContext& ctx, const QString& clientNo = {});
QList<OpenItem> openPayables(const AppContext& ctx, const QString& providerNo = {});

// The open amount of a party: the sum of its open items' open amounts.
double openReceivableTotal(const AppContext& ctx, const QString& clientNo);
double openPayableTotal(const AppContext& ctx, const QString& providerNo);

} // namespace tarvik
