/*
 * Provides the cash and bank journal helpers. These map kinds to their stored texts, convert
 * amounts to fen, look accounts up with a locked or shared row, post entries, list accounts, and
 * query and print the journal. postJournal computes the new balance in memory from the
 * LockedAccount's fen balance and writes both the row and 账户余额. Because it updates the account,
 * several postings on one locked account chain correctly. postJournalAtCommit instead lets SQL
 * move and read the balance while the batch runs. Both build the insert through journalInsert and
 * journalValues, whose value order must match the column list.
 */
#include "finance/Journal.h"

#include "basic/Organisation.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/report/StoredPrint.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

QString accountTypeName(AccountKind kind) {
    return kind == AccountKind::Bank ? u"银行账户"_s : u"现金账户"_s;
}
QString journalCategory(AccountKind kind) {
    return kind == AccountKind::Bank ? u"银行转账"_s : u"现金"_s;
}
AccountKind accountKindOf(const QString& typeName) {
    // Anything except "银行账户" after trimming, including an empty text, counts as Cash.
    return typeName.trimmed() == u"银行账户"_s ? AccountKind::Bank : AccountKind::Cash;
}

// Rounds to money first, then to the nearest whole fen, e.g. 12.30 gives 1230.
qint64 toFen(double amount) {
    return std::llround(roundMoney(amount) * 100.0);
}
double fromFen(qint64 fen) {
    // The inverse of toFen: 1230 fen gives 12.3.
    return roundMoney(static_cast<double>(fen) / 100.0);
}

ResultOf<LockedAccount> lockAccount(const AppContext& ctx, const QString& number, AccountKind kind) {
    const std::optional<AccountRecord> row = lockAccountForPosting(ctx, number);
    // Refuses an existing account of the other kind too, so a bank number cannot be posted as cash
    // or the reverse.
    if (!row || accountKindOf(row->type) != kind)
        return Result::fail(
            kind == AccountKind::Bank ? u"没有银行帐户对应!"_s : u"没有该帐户, 请选择其他账户!"_s, u"账号"_s);
    // Keeps the balance in fen, so later postings add whole numbers.
    return LockedAccount{number, kind, toFen(row->balance)};
}

// Performs the same checks and returns the same messages as lockAccount; only the row-access
// helper differs.
ResultOf<LockedAccount> shareAccount(const AppContext& ctx, const QString& number, AccountKind kind) {
    const std::optional<AccountRecord> row = shareAccountForPosting(ctx, number);
    if (!row || accountKindOf(row->type) != kind)
        return Result::fail(
            kind == AccountKind::Bank ? u"没有银行帐户对应!"_s : u"没有该帐户, 请选择其他账户!"_s, u"账号"_s);
    return LockedAccount{number, kind, toFen(row->balance)};
}

namespace {
// The journal row with its balance as `balanceSql` (its values follow the
// balance's place in the row).
QString journalInsert(const QString& balanceSql) {
    // balanceSql takes the ninth value slot, so any values it binds must sit at that place in
    // journalValues.
    return u"INSERT INTO Cas_日记帐表 (机构编号, 账号, 单据编号, 日期, 摘要, 对应账号, 借方金额, 贷方金额, 余额, 类别名称, "
           u"支付类型, 记帐员) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "_s +
           balanceSql + u", ?, ?, ?)"_s;
}
QVariantList journalValues(const AppContext& ctx, const LockedAccount& account, const JournalEntry& e,
                           const QVariantList& balance) {
    // Cuts 摘要 to 200 characters and 对应账号 and 支付类型 to 50, and stores the date as the start of its
    // day.
    return QVariantList{ctx.organCode(),        account.number,       e.documentNo,
                        dayStart(e.date),       e.text.left(200),     e.counterAccount.left(50),
                        roundMoney(e.debit),    roundMoney(e.credit)} +
           balance + QVariantList{journalCategory(account.kind), e.paymentType.left(50), ctx.operatorName()};
}
} // namespace

void postJournalAtCommit(const AppContext& ctx, const LockedAccount& account, const JournalEntry& e,
                         WriteBatch& batch) {
    // The balance update is queued before the insert, so the insert's balance expression reads the
    // balance after this entry.
    addToAccountBalance(ctx, account.number, roundMoney(e.debit) - roundMoney(e.credit), batch);
    batch.add(journalInsert(accountBalanceAfterSql()),
              journalValues(ctx, account, e, {ctx.organCode(), account.number}));
}

double postJournal(const AppContext& ctx, LockedAccount& account, const JournalEntry& e, WriteBatch* batch) {
    // A debit adds and a credit subtracts. For example, 50000 fen less an 800.00 credit gives
    // −30000 fen, which is −300.00.
    account.balanceFen += toFen(e.debit) - toFen(e.credit);
    const double balance = fromFen(account.balanceFen);
    const QString insert = journalInsert(u"?"_s);
    const QVariantList row = journalValues(ctx, account, e, {balance});
    // With a batch both writes are queued. Without one, the insert runs now and
    // writeAccountBalance receives the null batch.
    if (batch)
        batch->add(insert, row);
    else
        ctx.db().exec(insert, row);
    writeAccountBalance(ctx, account.number, balance, batch);
    // account already holds the new fen balance, so a second call on it continues from here.
    return balance;
}

QList<AccountChoice> organisationAccounts(const AppContext& ctx, std::optional<AccountKind> kind) {
    QString sql = u"SELECT 账户编号, 账户名称, 开户银行, 账户类型 FROM Bas_帐户信息表 WHERE 机构编号 = ?"_s;
    QVariantList values{ctx.organCode()};
    // Without a kind, the query lists every account of the organisation.
    if (kind) {
        sql += u" AND 账户类型 = ?"_s;
        values << accountTypeName(*kind);
    }
    Query q(ctx.db(), sql + u" ORDER BY 账户编号"_s);
    q.bindAll(values).exec();
    QList<AccountChoice> out;
    while (q.next())
        out.append({q.text(0), q.text(1), q.text(2), q.text(3)});
    return out;
}

DataSet journalRows(const AppContext& ctx, const JournalFilter& f) {
    // Without an account number, no query runs and the result is an empty DataSet.
    if (f.account.trimmed().isEmpty()) return {};
    QString sql =
        u"SELECT 序号, 日期, 摘要, 借方金额, 贷方金额, 余额, 单据编号, 支付类型, 类别名称, 对应账号, 记帐员 "
        u"FROM Cas_日记帐表 WHERE 类别名称 = ? AND 机构编号 = ? AND 账号 = ?"_s;
    QVariantList values{journalCategory(f.kind), ctx.organCode(), f.account.trimmed()};
    // Extends sql and values together, so the placeholders stay in step with the bound values.
    appendDayRange(sql, values, u"日期"_s, f.from, f.to);
    if (!f.text.isEmpty()) {
        sql += u" AND 摘要 LIKE ?"_s + likeEscapeClause();
        values << containsPattern(f.text);
    }
    return loadDataSet(ctx.db(), {}, sql + u" ORDER BY 序号"_s, values);
}

ResultOf<RenderedReport> printJournal(const AppContext& ctx, const QString& function, const JournalFilter& f,
                                      DataSet rows) {
    QString account = f.account.trimmed();
    for (const AccountChoice& a : organisationAccounts(ctx, f.kind))
        if (a.number == account) account += u"  "_s + a.name;
    // Invalid dates print as empty, so an open range shows as "统计日期： 至 ".
    const auto day = [](const QDate& d) { return d.isValid() ? d.toString(u"yyyy-MM-dd"_s) : QString(); };
    // The report layouts read their rows under the name MainDB.
    rows.name = u"MainDB"_s;
    return printOwnResult(ctx, function, f.kind == AccountKind::Bank ? u"银行日记帐"_s : u"现金日记帐"_s, {rows},
                          {{u"Memo3"_s, (f.kind == AccountKind::Bank ? u"银行账户："_s : u"现金账户："_s) + account},
                           {u"Memo2"_s, u"统计日期："_s + day(f.from) + u" 至 "_s + day(f.to)}});
}

} // namespace tarvik
