/*
 * Implements the two-step cash hand-over. enter checks the entry right and the fields, then
 * inserts a pending record with its expected balance and a workflow line in one transaction.
 * confirm checks the confirm right and claims the pending record. It then locks the default cash
 * account, posts the amount as a credit through postJournal and logs, committing all of it
 * together. Amounts are compared and subtracted as whole fen. records and pending share list,
 * which differs only in the pending filter.
 */
#include "finance/HandOver.h"

#include "core/Database.h"
#include "core/DbError.h"
#include "core/Dates.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "finance/Journal.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Rounds, then keeps two decimals, e.g. 1200 gives "1200.00".
QString amountText(double amount) {
    return QString::number(roundMoney(amount), 'f', 2);
}

} // namespace

QString HandOverService::entryFunction() {
    return u"款项交割录入"_s;
}
QString HandOverService::confirmFunction() {
    return u"款项交割确认"_s;
}
QString HandOverService::savedMessage() {
    return u"款项交割信息保存成功,请通知接受人确认!!"_s;
}
QString HandOverService::confirmedMessage() {
    return u"新建信息保存成功!"_s;
}
QString HandOverService::failedMessage() {
    return u"因为通讯质量问题刚才的保存操作没有完成, 待通讯正常后再进行保存!"_s;
}

std::optional<CashAccount> HandOverService::defaultCashAccount() const {
    Query q(m_ctx.db(), u"SELECT 账户编号, 账户余额 FROM Bas_帐户信息表 WHERE 机构编号 = ? AND 账户类型 = ? "
                        u"AND 默认标志 = 1 ORDER BY 账户编号"_s);
    q.bind(m_ctx.organCode()).bind(accountTypeName(AccountKind::Cash)).exec();
    // Of several default cash accounts, the ORDER BY makes the lowest 账户编号 win.
    if (!q.next()) return std::nullopt;
    return CashAccount{q.text(0), q.num(1)};
}

double HandOverService::currentBalance() const {
    const std::optional<CashAccount> a = defaultCashAccount();
    // Without a default cash account the balance reads 0, so enter still has a value to store.
    return a ? roundMoney(a->balance) : 0.0;
}

double HandOverService::balanceAfter(double current, double amount) {
    // Subtracts in fen so double drift cannot show. For example, 1000.10 less 800.05 is 100010 −
    // 80005 = 20005 fen, which is 200.05.
    return fromFen(toFen(current) - toFen(amount));
}

Result HandOverService::check(const HandOverEntry& e) const {
    // An amount under half a fen rounds to 0 fen and gets the "fill in an amount" message rather
    // than the "must be positive" one.
    if (toFen(e.amount) == 0) return Result::fail(u"请填入交出金额,然后再进行保存!"_s, u"交出金额"_s);
    if (toFen(e.amount) < 0) return Result::fail(u"交出金额必须大于零, 请重新填入交出金额!"_s, u"交出金额"_s);
    if (e.giver.trimmed().isEmpty()) return Result::fail(u"请填入交出人姓名,然后再进行保存!"_s, u"交出人"_s);
    if (e.receiver.trimmed().isEmpty())
        return Result::fail(u"请填入接收人姓名,然后再进行保存!"_s, u"接收人"_s);
    return Result::ok();
}

ResultOf<qint64> HandOverService::enter(const HandOverEntry& e) {
    if (Result r = requireRight(m_ctx, entryFunction(), u"新建"_s); !r) return r;
    if (Result r = check(e); !r) return r;
    // The balance stored is read at entry time. confirm neither rereads nor checks it.
    const double amount = roundMoney(e.amount);
    const QDateTime today = dayStart(m_ctx.today());
    Database& db = m_ctx.db();
    Transaction tx(db);
    const qint64 id = db.insertReturningId(
        u"INSERT INTO Cas_款项交割记录表 (日期, 交出金额, 余额, 交出人, 接收人, 录入员, 创建人, 创建日期, "
        u"确认标志, 机构编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"_s,
        {today, amount, balanceAfter(currentBalance(), amount), e.giver.trimmed(), e.receiver.trimmed(),
         m_ctx.operatorName(), m_ctx.operatorName(), today, m_ctx.organCode()},
        u"序号"_s);
    // The log line names the logged-in operator as giver, not the entered giver.
    addWorkflow(m_ctx, u"款项交割, 交出人: "_s + m_ctx.operatorName() + u" 接收人: "_s + e.receiver.trimmed() +
                           u" 交割金额: "_s + amountText(amount));
    // The insert and its workflow line become visible together here.
    tx.commit();
    return id;
}

Result HandOverService::confirm(qint64 id) {
    if (Result r = requireRight(m_ctx, confirmFunction()); !r) return r;
    // An id of 0 or below means no record was chosen.
    if (id <= 0) return Result::fail(u"没有需要确认的款项交割记录!"_s);
    Database& db = m_ctx.db();
    try {
        Transaction tx(db);
        // Claims the record: of two workstations confirming it, the second
        // waits here and then finds it no longer pending.
        Query mark(db, u"UPDATE Cas_款项交割记录表 SET 确认标志 = 1 WHERE 序号 = ? AND 机构编号 = ? "
                       u"AND 确认标志 = 0"_s);
        // Requires both 确认标志 = 0 and the organisation, so a record that is already confirmed or
        // belongs to another organisation changes no row.
        mark.bind(id).bind(m_ctx.organCode()).exec();
        // Returning here, before commit, leaves nothing written.
        if (mark.rowsAffected() != 1) return Result::fail(failedMessage());
        // Reads the amount stored with the claimed record, not any value held by the window.
        const double amount =
            db.scalar(u"SELECT 交出金额 FROM Cas_款项交割记录表 WHERE 序号 = ?"_s, {id}).toDouble();
        if (toFen(amount) <= 0) return Result::fail(u"交出金额必须大于零, 不能确认!"_s);
        const std::optional<CashAccount> cash = defaultCashAccount();
        if (!cash) return Result::fail(u"没有设置默认的现金账户, 不能确认款项交割!"_s);
        // Locks the account row until commit, so concurrent postings to the cash account take
        // turns.
        ResultOf<LockedAccount> account = lockAccount(m_ctx, cash->number, AccountKind::Cash);
        if (!account) return account.status();
        JournalEntry j;
        j.date = m_ctx.today();
        j.text = u"交割现金款项"_s;
        j.credit = amount;
        j.paymentType = u"交出款项"_s;
        // Without a batch, postJournal writes the journal row and the new 账户余额 at once, inside
        // this transaction.
        postJournal(m_ctx, account.value(), j);
        addWorkflow(m_ctx, u"款项交割确认, 确认的序号: "_s + QString::number(id) + u" 金额: "_s + amountText(amount));
        tx.commit();
    } catch (const DbError&) {
        return Result::fail(failedMessage());
    }
    return Result::ok();
}

DataSet HandOverService::list(bool pendingOnly) const {
    QString sql = u"SELECT 序号, 日期, 交出金额, 余额, 交出人, 接收人, 录入员, 确认标志 FROM Cas_款项交割记录表 "
                  u"WHERE 机构编号 = ?"_s;
    if (pendingOnly) sql += u" AND 确认标志 = 0"_s;
    // The organisation is the only bound value, and the optional pending filter adds none.
    return loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY 序号 DESC"_s, {m_ctx.organCode()});
}

DataSet HandOverService::records() const {
    return list(false);
}
DataSet HandOverService::pending() const {
    return list(true);
}

} // namespace tarvik
