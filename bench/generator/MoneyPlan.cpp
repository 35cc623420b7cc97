/*
 * Settles a generated plant's receivables and payables with receipts and payments, written by one
 * of two interchangeable writers. MoneyPlanner reads both ledgers once, draws for each item a day
 * and share of payment into a day-keyed map, and run walks every day from the first to lastDay,
 * letting the planner build one document per party and day, pass it to the writer and only then
 * mark its items settled. ServiceMoney saves each document through the services under a clock set
 * to its day; BulkMoney collects the same rows in lists, keeps account balances in fen, flushes in
 * batches and, in finish, updates the items, inserts the accounts with their final balances and
 * commits.
 */
#include "MoneyPlan.h"

#include "core/BatchSql.h"
#include "core/Clock.h"
#include "core/DatabaseSetup.h"
#include "core/Dates.h"
#include "core/DbError.h"
#include "core/Rounding.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "core/Transaction.h"
#include "finance/MoneyDocuments.h"
#include "finance/OpenItems.h"

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace tarvik::plant {

// The payables table is absent although finish updates it, and the receivables table is only
// updated here, not inserted into.
QStringList moneyTables() {
    return {u"Bas_帐户信息表"_s,  u"Cas_应收款信息表"_s, u"Cas_收款单主表"_s, u"Cas_收款单子表"_s,
            u"Cas_付款单主表"_s, u"Cas_付款单子表"_s,   u"Cas_日记帐表"_s};
}

namespace {

// Mirrors the arguments of AccountService::create; opening is in yuan and becomes the account's
// first journal balance.
struct PlantAccount {
    QString number, name, bank, type;
    double opening;
    bool isDefault;
};

// Order matters: moneyOf takes index 0 as the cash account and index 1 as the bank account.
const QList<PlantAccount>& plantAccounts() {
    static const QList<PlantAccount> a{{u"XJ001"_s, u"公司现金"_s, u"本公司"_s, u"现金账户"_s, 20000.00, true},
                                       {u"YH001"_s, u"基本户"_s, u"工商银行"_s, u"银行账户"_s, 2000000.00, false}};
    return a;
}

// An item of either ledger as the plan follows it.
struct Item {
    // Index into the planner's lists is what Due and Money hold; this is the database key used
    // when settled amounts are written back.
    qint64 id = 0; // 序号
    QString partyNo, documentNo, refNo, kind, orderNo;
    QDate day;
    double amount = 0;
    // Running total kept rounded to money by settle; it can go negative for a return item.
    double settled = 0;
    // Set once the open amount is within half a fen of zero; moneyOf then skips the item.
    bool complete = false;
    // Receivables only: the row as addReceivable writes it.
    QString deliveredBy;
};

// One item due on a day: what the party pays of it.
struct Due {
    bool receivable = true;
    int item = 0;
    // A part payment of, say, 0.42 on an open 1000.00 pays 420.00.
    double fraction = 1; // of the open amount; 1 = in full
};

// A receipt or payment: the lines as the picker proposes them.
struct Money {
    bool receipt = true;
    QString number;
    QDate day;
    QTime at;
    QString account;
    AccountKind kind = AccountKind::Bank;
    const PartnerRecord* party = nullptr;
    // items, amounts and open are parallel lists, one entry per document line.
    QList<int> items;
    QList<double> amounts;
    QList<double> open;
    // Total in integer fen so that summing lines does not drift; a total of zero or less is not
    // written.
    qint64 fen = 0;
};

const QString kReceiptSummary = u"货款"_s, kPaymentSummary = u"材料款"_s;

// Uses the open amounts captured in moneyOf, not the items' current settled values, so the lines
// match what the planner paid; m.party must be set.
MoneyDocument documentOf(const Money& m, const QList<Item>& items) {
    MoneyDocument d;
    d.date = m.day;
    d.amount = fromFen(m.fen);
    d.summary = m.receipt ? kReceiptSummary : kPaymentSummary;
    d.account = m.account;
    d.kind = m.kind;
    d.partyNo = m.party->number;
    d.partyName = m.party->name;
    d.partyAccount = m.party->value(u"帐号"_s);
    d.category = m.receipt ? u"应收货款"_s : u"应付货款"_s;
    for (int i = 0; i < m.items.size(); ++i) {
        const Item& it = items.at(m.items[i]);
        d.lines << MoneyLine{it.id, it.documentNo, it.refNo, m.open[i], m.amounts[i], it.kind, {}};
    }
    return d;
}

// ---------------------------------------------------------------- writers

class ServiceMoney {
public:
    // m_ctx is declared after the session, clock, prompts and settings it refers to, so they are
    // constructed before it; the start time is overwritten by set before every save.
    explicit ServiceMoney(Database& db)
        : m_clock(QDateTime(QDate(2026, 12, 12), QTime(8, 0))), m_ctx(db, m_session, m_clock, m_prompts, m_settings) {
        m_session.userNo = kAdminUserNo;
        m_session.userName = kAdminName;
        m_session.organCode = kFirstOrganCode;
    }
    void account(const PlantAccount& a, const QDate& day, const QTime& at) {
        set(day, at);
        const Result r = AccountService(m_ctx).create({a.number, a.name, a.bank, a.type, a.opening, a.isDefault});
        if (!r) throw DbError(u"生成数据“帐户”被拒绝："_s + r.message());
    }
    // The service assigns the number itself; requiring it to equal the planner's number keeps both
    // modes' numbering identical and fails loudly otherwise.
    void money(const Money& m, QList<Item>& receivables, QList<Item>& payables) {
        set(m.day, m.at);
        MoneyDocumentService service(m_ctx, m.receipt ? MoneySide::Receipt : MoneySide::Payment);
        const ResultOf<QString> no = service.save(documentOf(m, m.receipt ? receivables : payables));
        if (!no) throw DbError(u"生成数据“%1”被拒绝：%2"_s.arg(m.number, no.message()));
        if (no.value() != m.number) throw DbError(u"生成数据的编号为 %1，计划为 %2"_s.arg(no.value(), m.number));
    }
    // Nothing is left to write: the services stored settled amounts and balances with each
    // document.
    void finish(const QList<Item>&, const QList<Item>&, const QHash<QString, qint64>&) {}

private:
    // Moves the clock and login date to the document's day so the service dates its rows there,
    // and drops earlier prompts so they do not pile up.
    void set(const QDate& d, const QTime& t) {
        m_clock.set(QDateTime(d, t));
        m_session.loginDate = d;
        m_prompts.messages.clear();
    }
    Session m_session;
    FixedClock m_clock;
    SilentPrompts m_prompts;
    Settings m_settings;
    AppContext m_ctx;
};

// The same rows, kept in memory and written with multi-row statements: the
// journal in posting order, the items' settled amounts and the account
// balances at the end.
class BulkMoney {
public:
    // The transaction opens here and is committed only in finish, so every bulk row of this plan
    // lands in one transaction.
    explicit BulkMoney(Database& db) : m_db(db), m_tx(db) {}

    void account(const PlantAccount& a, const QDate& day, const QTime& at) {
        const QString kind = a.type == u"银行账户"_s ? u"银行转账"_s : u"现金"_s;
        // The account window writes its empty texts as such, not as NULL.
        const QString none = u""_s;
        // The opening row has no debit or credit; its balance is the opening amount.
        m_journal.append({kOrgan, a.number, none, QDateTime(day, QTime(0, 0)), u"新建帐户信息"_s, none, 0.0, 0.0,
                          roundMoney(a.opening), kind, none, kAdminName});
        m_log.append({QDateTime(day, at), u"新建帐户信息；帐户编号："_s + a.number + u" 账户名称："_s + a.name, kOrgan,
                      kAdminName});
        // Balances are held in fen; the bank account starts at 200000000 fen.
        m_balances.insert(a.number, toFen(a.opening));
        m_accounts.append(a);
    }
    void money(const Money& m, QList<Item>& receivables, QList<Item>& payables) {
        const MoneyDocument d = documentOf(m, m.receipt ? receivables : payables);
        const QDateTime day = dayStart(d.date);
        const QString type = d.kind == AccountKind::Bank ? u"转帐"_s : u"现金"_s;
        if (m.receipt) {
            m_receipts.append({m.number, day, d.amount, d.summary, d.account, d.partyNo, d.partyName, d.partyAccount,
                               type, kAdminName, kOrgan, QString(), d.category});
            for (const MoneyLine& l : d.lines)
                m_receiptLines.append({m.number, l.documentNo, l.refNo, roundMoney(l.open), roundMoney(l.amount), l.kind,
                                       QString()});
        } else {
            m_payments.append({m.number, kOrgan, day, d.amount, d.summary, d.account, d.partyNo, d.partyName,
                               d.partyAccount, type, kAdminName, d.category});
            for (const MoneyLine& l : d.lines)
                m_paymentLines.append({m.number, l.refNo, l.documentNo, roundMoney(l.amount), roundMoney(l.open),
                                       QString(), d.category, QString()});
        }
        // A bank receipt of 1234.56 adds 123456 fen, so 2000000.00 becomes 2001234.56 in the
        // journal row below.
        qint64& balance = m_balances[d.account];
        balance += m.receipt ? m.fen : -m.fen;
        // Texts are cut to 200 and 50 characters, presumably the columns' widths, as the service
        // would store them.
        m_journal.append({kOrgan, d.account, m.number, day,
                          ((m.receipt ? u"收到 "_s : u"支付 "_s) + d.partyName + d.category + d.summary).left(200),
                          d.partyAccount.left(50), m.receipt ? d.amount : 0.0, m.receipt ? 0.0 : d.amount,
                          fromFen(balance), journalCategory(d.kind), d.category, kAdminName});
        m_log.append({QDateTime(m.day, m.at),
                      (m.receipt ? u"录入收款单，收款单号是："_s : u"录入付款单，付款单号是："_s) + m.number, kOrgan,
                      kAdminName});
        // Flushes in batches once the journal passes 20000 rows; all lists are flushed together,
        // so heads, lines, journal and log keep their posting order.
        if (m_journal.size() > 20000) flush();
    }

    // Flushes before updating the items so every document is in place, then inserts the accounts
    // with the balances reached by the last journal row.
    void finish(const QList<Item>& receivables, const QList<Item>& payables, const QHash<QString, qint64>&) {
        flush();
        settleItems(u"Cas_应收款信息表"_s, u"已收金额"_s, receivables);
        settleItems(u"Cas_应付款信息表"_s, u"已付金额"_s, payables);
        QList<QVariantList> accounts;
        for (const PlantAccount& a : m_accounts)
            accounts.append({a.number, a.name, a.bank, a.type, fromFen(m_balances.value(a.number)), a.isDefault ? 1 : 0,
                             kOrgan});
        insertRows(m_db,
                   u"INSERT INTO Bas_帐户信息表 (账户编号, 账户名称, 开户银行, 账户类型, 账户余额, 默认标志, 机构编号) VALUES "_s,
                   u"(?, ?, ?, ?, ?, ?, ?)"_s, accounts);
        m_tx.commit();
    }

private:
    // The items' settled amounts, many rows a statement; table and column
    // are the fixed names passed above.
    void settleItems(const QString& table, const QString& settledColumn, const QList<Item>& items) {
        // Only items with a settled amount or a completion flag change; untouched rows keep their
        // stored values.
        QList<QVariantList> changed;
        for (const Item& it : items)
            if (it.settled != 0 || it.complete) changed.append({it.id, it.settled, it.complete ? 1 : 0});
        // Parameters in a VALUES list carry no type, so each column is cast for the join on 序号 and
        // the assignment.
        updateRows(m_db, u"UPDATE "_s + table + u" SET "_s + settledColumn + u" = v.column2, 完成标志 = v.column3 FROM (VALUES "_s,
                   u"(CAST(? AS BIGINT), CAST(? AS DOUBLE PRECISION), CAST(? AS INTEGER))"_s,
                   u") AS v WHERE "_s + table + u".序号 = v.column1"_s, changed);
    }

    // Heads go in before their lines, then the journal and the log; the lists are cleared so the
    // next batch starts empty.
    void flush() {
        insertRows(m_db,
                   u"INSERT INTO Cas_收款单主表 (收款单号, 日期, 收款金额, 款项摘要, 账号, 单位编号, 付款人, 付款人账号, "
                   u"收款类型, 制单人, 复核人, 机构编号, 备注, 款项类别) VALUES "_s,
                   u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)"_s, m_receipts);
        insertRows(m_db,
                   u"INSERT INTO Cas_收款单子表 (收款单号, 对应单号, 订单编号, 应收金额, 收款金额, 单据类型, 备注) VALUES "_s,
                   u"(?, ?, ?, ?, ?, ?, ?)"_s, m_receiptLines);
        insertRows(m_db,
                   u"INSERT INTO Cas_付款单主表 (付款单号, 机构编号, 日期, 付款金额, 款项摘要, 账号, 单位编号, 收款人, "
                   u"收款人账号, 付款类型, 费用标志, 制单人, 复核人, 款项类别) VALUES "_s,
                   u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '', ?)"_s, m_payments);
        insertRows(m_db,
                   u"INSERT INTO Cas_付款单子表 (付款单号, 对应单号, 入库单号, 支付金额, 单据金额, 单据类型, 款项类别, 备注) "
                   u"VALUES "_s,
                   u"(?, ?, ?, ?, ?, ?, ?, ?)"_s, m_paymentLines);
        insertRows(m_db,
                   u"INSERT INTO Cas_日记帐表 (机构编号, 账号, 单据编号, 日期, 摘要, 对应账号, 借方金额, 贷方金额, 余额, "
                   u"类别名称, 支付类型, 记帐员) VALUES "_s,
                   u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, m_journal);
        insertRows(m_db, u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES "_s,
                   u"(?, ?, ?, ?)"_s, m_log);
        for (QList<QVariantList>* l : {&m_receipts, &m_receiptLines, &m_payments, &m_paymentLines, &m_journal, &m_log})
            l->clear();
    }

    Database& m_db;
    Transaction m_tx;
    QList<PlantAccount> m_accounts;
    QHash<QString, qint64> m_balances;
    QList<QVariantList> m_receipts, m_receiptLines, m_payments, m_paymentLines, m_journal, m_log;
};

// ---------------------------------------------------------------- the plan

class MoneyPlanner {
public:
    // The seed is mixed with a constant so this plan draws its own stream; a plant of under 90
    // days is treated as short.
    MoneyPlanner(Database& db, const PlantScale& scale, const MasterPlan& master, quint64 seed)
        : m_master(master), m_rng(seed ^ 0x6d6f6e6579ULL),
          m_short(scale.firstDay().daysTo(scale.lastDay) < 90) {
        for (int i = 0; i < master.clients.size(); ++i) m_clients.insert(master.clients[i].number, i);
        for (int i = 0; i < master.providers.size(); ++i) m_providers.insert(master.providers[i].number, i);
        // The goods receipts' payables, by 序号, each with its day of payment.
        Query q(db, u"SELECT 序号, 供应商编号, 入库单号, 对应单号, 日期, 单据金额 FROM Cas_应付款信息表 "
                    u"WHERE 机构编号 = ? ORDER BY 序号"_s);
        q.bind(kOrgan).exec();
        while (q.next()) {
            Item it;
            it.id = q.integer(0);
            it.partyNo = q.text(1);
            it.documentNo = q.text(2);
            it.refNo = q.text(3);
            it.day = q.dateTime(u"日期"_s).date();
            it.amount = q.num(5);
            payables.append(it);
            // Every payable is kept so indexes match its position, but only those of known
            // providers get a payment day.
            if (m_providers.contains(it.partyNo)) schedule(false, int(payables.size()) - 1, 15, 60);
        }
        // The customers' items of the deliveries, sales issues and returns:
        // a return is paid with the customer's latest delivery due after it.
        Query r(db, u"SELECT 序号, 客户编号, 对应单号, 订单编号, 日期, 单据金额, 单据类别, 送货员 FROM Cas_应收款信息表 "
                    u"WHERE 机构编号 = ? ORDER BY 序号"_s);
        r.bind(kOrgan).exec();
        QHash<QString, QDate> lastDue;
        while (r.next()) {
            Item it;
            it.id = r.integer(0);
            it.partyNo = r.text(1);
            it.documentNo = r.text(2);
            it.refNo = r.text(3);
            // Kept apart from refNo so the order number survives as its own field.
            it.orderNo = it.refNo;
            it.day = r.dateTime(u"日期"_s).date();
            it.amount = r.num(5);
            it.kind = r.text(6);
            it.deliveredBy = r.text(7);
            receivables.append(it);
            if (!m_clients.contains(it.partyNo)) continue;
            const int index = int(receivables.size()) - 1;
            // A non-negative amount is a delivery or sales issue; a negative one is a return,
            // attached to the customer's latest drawn due day among earlier rows (by 序号), and only
            // when that day is not before the return's own day.
            if (it.amount >= 0) {
                if (const QDate due = schedule(true, index, 20, 70); due.isValid()) lastDue[it.partyNo] = due;
            } else if (const QDate due = lastDue.value(it.partyNo); due.isValid() && due >= it.day) {
                m_due[due].append({true, index, 1});
            }
        }
    }

    QList<Item> receivables, payables;

    // The receipts and payments due on a day, one per party, parties in
    // number order.
    template <class Writer> void day(const QDate& d, Writer& w, GeneratedMoney& out) {
        const auto it = m_due.find(d);
        if (it == m_due.end()) return;
        for (const bool receipt : {true, false}) {
            std::map<QString, QList<Due>> byParty;
            for (const Due& due : it->second)
                if (due.receivable == receipt)
                    byParty[(receipt ? receivables : payables).at(due.item).partyNo].append(due);
            int sequence = 0;
            for (const auto& [party, dues] : byParty) {
                Money m = moneyOf(receipt, party, dues, d);
                // A party whose returns outweigh its deliveries yields no document, and parties
                // past kMaxPerDay are skipped, leaving their items open; sequence counts only
                // written documents.
                if (m.fen <= 0 || sequence >= kMaxPerDay) continue;
                m.number = noteNumber(receipt ? u"GM"_s : u"PM"_s, d, ++sequence);
                // Receipts are stamped from 15:00 and payments from 16:00, one second apart.
                m.at = QTime(receipt ? 15 : 16, 0).addSecs(sequence);
                w.money(m, receivables, payables);
                settle(m);
                (receipt ? out.receipts : out.payments) += 1;
            }
        }
        // The day is removed so its dues are not handled again; due days after lastDay are never
        // reached and stay open.
        m_due.erase(it);
    }

private:
    // Draws what becomes of an item: paid in full (85 in 100) or in part
    // (5 in 100) on a day `lo`..`hi` days after its own, or left open.
    // A plant of a few weeks is paid within days, so that it has receipts and payments too.
    QDate schedule(bool receivable, int item, int lo, int hi) {
        // All three draws happen whatever the outcome, so each item consumes the same amount of
        // randomness and later items' draws do not depend on earlier fates.
        if (m_short) lo = 2, hi = 8;
        const Item& it = (receivable ? receivables : payables).at(item);
        const double fate = m_rng.unit();
        const QDate due = it.day.addDays(m_rng.between(lo, hi));
        const double fraction = m_rng.range(0.3, 0.7);
        // fate of 0.9 or more leaves the item open; below 0.85 it is paid in full, between the two
        // in part. For example, an item dated March 1 with a drawn gap of 35 falls due on April 5.
        if (fate >= 0.9) return {};
        m_due[due].append({receivable, item, fate < 0.85 ? 1.0 : fraction});
        return due;
    }

    Money moneyOf(bool receipt, const QString& party, const QList<Due>& dues, const QDate& d) {
        Money m;
        m.receipt = receipt;
        m.day = d;
        m.party = receipt ? &m_master.clients.at(m_clients.value(party)) : &m_master.providers.at(m_providers.value(party));
        QList<Item>& items = receipt ? receivables : payables;
        for (const Due& due : dues) {
            const Item& it = items.at(due.item);
            if (it.complete) continue;
            const double open = roundMoney(it.amount - it.settled);
            // A full payment takes the open amount exactly; a partial one is rounded, so 1000.00
            // at 0.42 pays 420.00.
            const double amount = due.fraction >= 1 ? open : roundMoney(open * due.fraction);
            // Lines that round to no fen are dropped rather than written as zero.
            if (toFen(amount) == 0) continue;
            m.items << due.item;
            m.open << open;
            m.amounts << amount;
            m.fen += toFen(amount);
        }
        // Small receipts come in cash on even days; everything else by bank.
        const bool cash = receipt && m.fen < 300000 && d.day() % 2 == 0;
        m.account = plantAccounts().at(cash ? 0 : 1).number;
        m.kind = cash ? AccountKind::Cash : AccountKind::Bank;
        return m;
    }

    // The settlements of a saved receipt or payment and the closing
    // statement after it: every covered item of its ledger is complete.
    void settle(const Money& m) {
        QList<Item>& items = m.receipt ? receivables : payables;
        for (int i = 0; i < m.items.size(); ++i) {
            Item& it = items[m.items[i]];
            // Rounding after each addition keeps settled on whole fen, so the completeness test
            // below compares cleanly.
            it.settled = roundMoney(it.settled + m.amounts[i]);
        }
        if (!m.receipt && !m_closedUntouched) {
            // Payables never scheduled but already within half a fen of settled, such as
            // zero-amount items, are closed once, at the first payment.
            m_closedUntouched = true; // the first payment closes the payables of no amount
            for (Item& it : payables)
                if (std::fabs(it.amount - it.settled) < 0.00501) it.complete = true;
        }
        for (const int i : m.items) {
            Item& it = items[i];
            // A return of -200.00 paid with its delivery ends with settled -200.00 and is complete
            // like any other item.
            if (std::fabs(it.amount - it.settled) < 0.00501) it.complete = true;
        }
    }

    const MasterPlan& m_master;
    Rng m_rng;
    QHash<QString, int> m_clients, m_providers;
    std::map<QDate, QList<Due>> m_due;
    bool m_closedUntouched = false;
    bool m_short;
};

template <class Writer>
GeneratedMoney run(Writer& w, MoneyPlanner& planner, const PlantScale& scale, const QDate& lastDay) {
    GeneratedMoney out;
    int n = 0;
    // The accounts open on the setup day from 23:30, one second apart, before any receipt or
    // payment.
    for (const PlantAccount& a : plantAccounts()) w.account(a, scale.setupDay(), QTime(23, 30).addSecs(n++));
    // The loop includes lastDay itself.
    for (QDate d = scale.firstDay(); d <= lastDay; d = d.addDays(1)) planner.day(d, w, out);
    // Counts every receivable read, including those of customers outside the master plan.
    out.receivables = int(planner.receivables.size());
    w.finish(planner.receivables, planner.payables, {});
    return out;
}

} // namespace

GeneratedMoney generateMoney(Database& db, const PlantScale& scale, const MasterPlan& master, const QDate& lastDay,
                             quint64 seed, GenerateMode mode) {
    // The planner reads the ledgers before either writer exists, so BulkMoney's transaction opens
    // only after the reads.
    MoneyPlanner planner(db, scale, master, seed);
    if (mode == GenerateMode::Bulk) {
        BulkMoney w(db);
        return run(w, planner, scale, lastDay);
    }
    // Any mode other than Bulk writes through the services.
    ServiceMoney w(db);
    return run(w, planner, scale, lastDay);
}

} // namespace tarvik::plant
