#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QString>
#include <optional>

namespace tarvik {

// Fund hand-over (款项交割): cash collected by one person is handed to
// another in two steps. The giver enters a pending record
// (Cas_款项交割记录表, 确认标志 = 0), which moves no money; the receiver
// confirms it, which takes the amount out of the organisation's default cash
// account and writes the cash journal row, in one transaction.

// The organisation's default cash account (账户类型 现金账户, 默认标志 1; of
// several, the lowest 账户编号).
struct CashAccount {
    QString number;      // 账户编号
    double balance = 0;  // 账户余额
};

struct HandOverEntry {
    double amount = 0; // 交出金额
    QString giver;     // 交出人
    QString receiver;  // 接收人
};

class HandOverService {
public:
    explicit HandOverService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction();   // 款项交割录入
    static QString confirmFunction(); // 款项交割确认
    static QString savedMessage();    // the notice after an entry
    static QString confirmedMessage(); // the notice after a confirmation
    static QString failedMessage();   // a confirmation that did not complete

    std::optional<CashAccount> defaultCashAccount() const;
    // The balance the entry shows: the default cash account's, 0 without one.
    double currentBalance() const;
    // 交后余额: the current balance less the amount, to the fen.
    static double balanceAfter(double current, double amount);

    // The checks of an entry, in the order the window shows them.
    Result check(const HandOverEntry& entry) const;
    // Stores a pending record with the balance expected after it, and its log line.
    ResultOf<qint64> enter(const HandOverEntry& entry);
    // Confirms a pending record: marks it, posts the amount out of the default
    // cash account with its journal row, writes the log line; all or nothing.
    // Refused when the record is no longer pending (confirmed meanwhile on
    // another workstation) or there is no default cash account.
    Result confirm(qint64 id);

    // Every record of the organisation, newest first: 序号, 日期, 交出金额,
    // 余额, 交出人, 接收人, 录入员, 确认标志.
    DataSet records() const;
    // The records waiting for confirmation, in the same columns.
    DataSet pending() const;

private:
    DataSet list(bool pendingOnly) const;
    const AppContext& m_ctx;
};

} // namespace tarvik
