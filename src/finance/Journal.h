#pragma once

#include "core/Dates.h"
#include "core/Result.h"
#include "core/Session.h"

#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tarvik {

class WriteBatch;

// The cash and bank journal (Cas_日记帐表). Every movement of money through
// one of the organisation's accounts is one row; the account's current
// balance lives in Bas_帐户信息表.账户余额 and each row stores the balance
// after its posting. A posting locks the organisation's account row inside
// the caller's transaction, so two workstations posting to one account take
// turns and no update is lost; balances are kept to the fen.

enum class AccountKind { Cash, Bank };

QString accountTypeName(AccountKind kind); // 现金账户 / 银行账户
QString journalCategory(AccountKind kind); // 类别名称: 现金 / 银行转账
// The kind of an 账户类型 text; Cash for anything but 银行账户.
AccountKind accountKindOf(const QString& typeName);

// An amount of money as whole fen, and back.
qint64 toFen(double amount);
double fromFen(qint64 fen);

// An account row of the organisation, locked by lockAccount.
struct LockedAccount {
    QString number; // 账户编号
    AccountKind kind = AccountKind::Cash;
    qint64 balanceFen = 0; // 账户余额 before the posting
};

// One posting. 借方金额 is money in, 贷方金额 money out.
struct JournalEntry {
    QString documentNo;     // 单据编号 (empty for a hand-over)
    QDate date;             // 日期
    QString text;           // 摘要 (cut to the column's width)
    QString counterAccount; // 对应账号
    double debit = 0;       // 借方金额
    double credit = 0;      // 贷方金额
    QString paymentType;    // 支付类型
};

// The organisation's account `number` of the given kind, locked until the
// end of the caller's transaction. Refused (nothing written) when the
// organisation has no such account, or it is of the other kind; the message
// is the one of that kind ("没有该帐户, 请选择其他账户!" / "没有银行帐户对应!").
ResultOf<LockedAccount> lockAccount(const AppContext& ctx, const QString& number, AccountKind kind);

// Posts one entry to a locked account: the journal row with the balance after
// this posting and the new 账户余额. With a batch the two writes join it (a
// document number drawn by the batch may stand in `documentNo`); without, they
// run at once. Returns the new balance and updates `account`.
double postJournal(const AppContext& ctx, LockedAccount& account, const JournalEntry& entry,
                   WriteBatch* batch = nullptr);

// The account of a save that posts to it as it commits: checked like
// lockAccount, but its row is only kept from being deleted, so that saves on
// one account wait for each other only while their last writes run.
ResultOf<LockedAccount> shareAccount(const AppContext& ctx, const QString& number, AccountKind kind);
// Posts one entry to such an account as the batch runs: the balance moves by
// the entry (a relative update, which takes the row lock), then the journal
// row records the balance it reads after it. The batch must run its writes
// one after the other (commitNumbers does).
void postJournalAtCommit(const AppContext& ctx, const LockedAccount& account, const JournalEntry& entry,
                         WriteBatch& batch);

// An account of the organisation as the combos and the account picker list it.
struct AccountChoice {
    QString number; // 账户编号
    QString name;   // 账户名称
    QString bank;   // 开户银行
    QString type;   // 账户类型
};

// The organisation's accounts by number; of one kind when given.
QList<AccountChoice> organisationAccounts(const AppContext& ctx,
                                          std::optional<AccountKind> kind = std::nullopt);

// The journal windows' criteria: one account of the window's kind, a date
// range (both ends inclusive; open when invalid) and a text the 摘要 contains.
struct JournalFilter {
    AccountKind kind = AccountKind::Cash;
    QString account;
    QDate from, to;
    QString text;
};

// The stored rows of the organisation's account, by 序号: 序号, 日期, 摘要,
// 借方金额, 贷方金额, 余额, 单据编号, 支付类型, 类别名称, 对应账号, 记帐员.
// Empty when no account is given.
DataSet journalRows(const AppContext& ctx, const JournalFilter& filter);

// Prints the rows a journal window lists (as "MainDB") with the layout
// 现金日记帐 / 银行日记帐 of the filter's kind: the account in "Memo3", the
// period in "Memo2". `function` is the caption whose 打印 right is asked.
ResultOf<RenderedReport> printJournal(const AppContext& ctx, const QString& function, const JournalFilter& filter,
                                      DataSet rows);

} // namespace tarvik
