// Receipts and payments of money with their journal rows: balances to the
// fen, settlements of open items, refusals that write nothing, and four
// workstations posting to one account at once.
//
// The test program doubles as the workstation: started with
//   --money <station> <n> sqlite <file>
//   --money <station> <n> postgresql <host> <port> <user> <database>
// it saves n receipts and n payments and exits 0, printing nothing but errors.

#include "admin/LedgerCheck.h"
#include "basic/Organisation.h"
#include "core/DbError.h"
#include "finance/Journal.h"
#include "finance/MoneyDocuments.h"
#include "finance/OpenItems.h"
#include "support/TestMain.h"
#include "support/Workstation.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The date of every document and open item here, which is why the expected numbers contain
// 20261213.
const QDate kDay(2026, 12, 13);

// Names XJ 现金 and any other account 账户 plus its number; only cash accounts are made default. A
// refusal aborts the run, since every test needs its account.
void addAccount(AppContext& ctx, const QString& number, AccountKind kind, double opening) {
    AccountRecord a;
    a.number = number;
    a.name = number == u"XJ"_s ? u"现金"_s : u"账户"_s + number;
    a.bank = kind == AccountKind::Bank ? u"工商银行"_s : u"本公司"_s;
    a.type = accountTypeName(kind);
    a.balance = opening;
    a.isDefault = kind == AccountKind::Cash;
    const Result r = AccountService(ctx).create(a);
    if (!r) qFatal("account not created: %s", qPrintable(r.message()));
}

// A negative amount is recorded as a return (退货单) and any other as a delivery note. Returns the
// new item's id, used to pick and check it.
qint64 receivable(AppContext& ctx, double amount, const QString& doc, const QString& client = u"KH001"_s) {
    ReceivableItem r;
    r.clientNo = client;
    r.orderNo = u"CUST-ORDER-0000000000000000029"_s; // 30 characters, as wide as the column
    r.refNo = doc;
    r.amount = amount;
    r.date = kDay;
    r.documentKind = amount < 0 ? u"退货单"_s : u"送货单"_s;
    return addReceivable(ctx, r);
}

// Every payable gets the same fixed reference and today's date. Returns the item's id.
qint64 payable(AppContext& ctx, double amount, const QString& receipt,
               const QString& provider = u"GYS001"_s) {
    PayableItem p;
    p.providerNo = provider;
    p.receiptNo = receipt;
    p.refNo = u"供应商送货单-2026-12-0001"_s.left(20); // a goods receipt's reference at full width
    p.date = kDay;
    p.amount = amount;
    return addPayable(ctx, p);
}

// A receipt of the given amount with no lines, from KH001 and in category 应收货款; tests add lines or
// change fields before saving.
MoneyDocument receiptOf(double amount, const QString& account = u"XJ"_s,
                        AccountKind kind = AccountKind::Cash) {
    MoneyDocument d;
    d.date = kDay;
    d.amount = amount;
    d.summary = u"货款"_s;
    d.account = account;
    d.kind = kind;
    d.partyNo = u"KH001"_s;
    d.partyName = u"宏达食品"_s;
    d.partyAccount = u"6222-01"_s;
    d.category = u"应收货款"_s;
    return d;
}

// Built from a receipt so date, summary and account match; only party and category (应付货款) change.
MoneyDocument paymentOf(double amount, const QString& account = u"XJ"_s,
                        AccountKind kind = AccountKind::Cash) {
    MoneyDocument d = receiptOf(amount, account, kind);
    d.partyNo = u"GYS001"_s;
    d.partyName = u"华东塑胶原料公司"_s;
    d.category = u"应付货款"_s;
    return d;
}

// A line for an item as the picker proposes it, with the amount changed.
MoneyLine lineOf(MoneyDocumentService& s, const QString& party, qint64 id,
                 std::optional<double> amount = {}) {
    // The item is looked up in what the service offers for the party, so items that are complete
    // or of another party make the run abort.
    for (const OpenItem& it : s.offer(party))
        if (it.id == id) {
            // A scratch document receives the pick, so the returned line carries the fields the
            // picker fills in.
            MoneyDocument d;
            if (!s.pick(d, it)) qFatal("not picked");
            // With no amount given, the line keeps what the picker proposed.
            if (amount) d.lines[0].amount = *amount;
            return d.lines[0];
        }
    qFatal("item %lld not offered", id);
}

double balanceOf(Database& db, const QString& account) {
    return db
        .scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 账户编号 = ? AND 机构编号 = '18'"_s, {account})
        .toDouble();
}

int count(Database& db, const QString& table) {
    // Table names come from the tests' own texts.
    return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt();
}

// Reads the completion flag of one open item; the table defaults to receivables and payables pass
// their own.
bool complete(Database& db, qint64 id, const QString& table = u"Cas_应收款信息表"_s) {
    return db.scalar(u"SELECT 完成标志 FROM "_s + table + u" WHERE 序号 = ?"_s, {id}).toInt() == 1;
}

// ---- the workstation (child mode) ------------------------------------------

// Station k saves n receipts of 10.01 and n payments of 5.00, alternating,
// spreading them over the open items so that every station meets the others
// on every item.
int runStation(const QStringList& args) {
    // Arguments after the mode flag: station index, count, then the connection from index 3. Exit
    // 2 means bad usage, 1 a refusal or database error, 0 success.
    bool ok = false;
    const int station = args.value(1).toInt();
    const int n = args.value(2).toInt(&ok);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if (!ok || !c) {
        std::fprintf(stderr, "usage: --money <station> <n> <connection>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        // The open items are read once, at the start, and reused for every save.
        QList<OpenItem> receivables = openReceivables(ws.ctx()), payables = openPayables(ws.ctx());
        MoneyDocumentService receipts(ws.ctx(), MoneySide::Receipt), payments(ws.ctx(), MoneySide::Payment);
        for (int i = 0; i < n; ++i) {
            MoneyDocument r = receiptOf(10.01, u"YH"_s, AccountKind::Bank);
            // At any iteration the four stations take four different receivables, and over 50
            // iterations each item gets exactly 50 receipts: 50 × 10.01 = 500.50.
            const OpenItem& item = receivables.at((station + i) % receivables.size());
            // The line is built straight from the snapshot instead of through pick.
            r.lines << MoneyLine{item.id, item.documentNo, item.refNo, 10.01, 10.01, item.kind, {}};
            MoneyDocument p = paymentOf(5.00, u"YH"_s, AccountKind::Bank);
            // Stations 0 and 2 take one payable and 1 and 3 the other at each iteration, so each
            // gets 100 × 5.00 = 500.00.
            const OpenItem& owed = payables.at((station + i) % payables.size());
            p.lines << MoneyLine{owed.id, owed.documentNo, owed.refNo, 5.00, 5.00, {}, {}};
            // Receipt first, then payment. A refusal stops the station with a message on stderr,
            // which the parent counts as a failure.
            for (const auto& [service, doc] : {std::pair{&receipts, &r}, std::pair{&payments, &p}}) {
                const ResultOf<QString> saved = service->save(*doc);
                if (!saved) {
                    std::fprintf(stderr, "station %d save %d refused: %s\n", station, i,
                                 qPrintable(saved.message()));
                    return 1;
                }
            }
        }
    } catch (const DbError& e) {
        // A database error is reported with its statement and ends the station with exit code 1.
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}

// One bank account opened at 0, four receivables of 500.50 and two payables
// of 500.00 that the workstations settle.
void openSharedBank(TestDb& t) {
    addAccount(t.ctx(), u"YH"_s, AccountKind::Bank, 0);
    // Gives 18SG20261213001 to ...004; the shared totals, 4 × 500.50 received and 2 × 500.00 paid,
    // leave 2002.00 − 1000.00 = 1002.00.
    for (int i = 1; i <= 4; ++i)
        receivable(t.ctx(), 500.50, u"18SG2026121300%1"_s.arg(i));
    for (int i = 1; i <= 2; ++i)
        payable(t.ctx(), 500.00, u"18IL2026121300%1"_s.arg(i));
}

// Starts this same test program in workstation mode on the parent's connection, so the children
// write to the database the test then inspects. The caller owns the process and waits for it.
std::unique_ptr<QProcess> startStation(TestDb& t, int station, int n) {
    auto p = std::make_unique<QProcess>();
    p->start(QCoreApplication::applicationFilePath(),
             QStringList{u"--money"_s, QString::number(station), QString::number(n)} +
                 connectionArgs(t.connection()));
    return p;
}

// Collects the first column of every row as text, in the query's order.
QStringList column(Database& db, const QString& sql) {
    Query q(db, sql);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.text(0);
    return out;
}

// The nth number of the day: prefix GM with n = 3 gives 18GM20261213001, 18GM20261213002,
// 18GM20261213003. The sequence part is zero-padded to three digits.
QStringList dayNumbers(const QString& prefix, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << u"18%1%2%3"_s.arg(prefix, kDay.toString(u"yyyyMMdd"_s)).arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

} // namespace

class TestMoneyDocuments : public QObject {
    Q_OBJECT
private slots:
    // A cash account opened at 800.00; a receipt of 250.00 and a payment of
    // 320.40: each journal row holds the balance after it, the account the
    // last one, the journal query lists them with the period's sums.
    void journalOfReceiptAndPayment() {
        TestDb t;
        // Opened at 800.00; the opening writes the first journal row.
        addAccount(t.ctx(), u"XJ"_s, AccountKind::Cash, 800.00);
        MoneyDocumentService receipts(t.ctx(), MoneySide::Receipt), payments(t.ctx(), MoneySide::Payment);
        MoneyDocument r = receiptOf(250.00);
        // A prepayment category, which lets this receipt be saved without lines.
        r.category = u"预收货款"_s;
        const ResultOf<QString> gm = receipts.save(r);
        QVERIFY2(gm, qPrintable(gm.message()));
        // The first receipt of the day gets sequence 001.
        QCOMPARE(gm.value(), u"18GM20261213001"_s);
        MoneyDocument p = paymentOf(320.40);
        p.category = u"其他付款"_s;
        const ResultOf<QString> pm = payments.save(p);
        QVERIFY2(pm, qPrintable(pm.message()));
        QCOMPARE(pm.value(), u"18PM20261213001"_s);
        // 800.00 + 250.00 − 320.40 = 729.60.
        QCOMPARE(balanceOf(t.db(), u"XJ"_s), 729.60);

        const DataSet rows = journalRows(t.ctx(), {AccountKind::Cash, u"XJ"_s, kDay.addDays(-30), kDay, {}});
        // The opening row plus one row per document.
        QCOMPARE(rows.rows.size(), 3);
        const auto at = [&](int row, const QString& c) { return rows.value(row, rows.columnIndex(c)); };
        QCOMPARE(at(0, u"摘要"_s).toString(), u"新建帐户信息"_s);
        QCOMPARE(at(1, u"余额"_s).toDouble(), 1050.00);
        // The summary joins the party name, the category and the document's own summary.
        QCOMPARE(at(1, u"摘要"_s).toString(), u"收到 宏达食品预收货款货款"_s);
        QCOMPARE(at(1, u"单据编号"_s).toString(), u"18GM20261213001"_s);
        QCOMPARE(at(1, u"类别名称"_s).toString(), u"现金"_s);
        QCOMPARE(at(2, u"余额"_s).toDouble(), 729.60);
        QCOMPARE(at(2, u"贷方金额"_s).toDouble(), 320.40);
        QCOMPARE(at(2, u"支付类型"_s).toString(), u"其他付款"_s);
        // Summed as doubles but compared in fen: 25000 and 32040, since the opening row adds
        // nothing to either side.
        double debit = 0, credit = 0;
        for (int i = 0; i < rows.rows.size(); ++i) {
            debit += at(i, u"借方金额"_s).toDouble();
            credit += at(i, u"贷方金额"_s).toDouble();
        }
        QCOMPARE(toFen(debit), 25000);
        QCOMPARE(toFen(credit), 32040);
        // Only the cash journal lists a cash account's rows; the text narrows them.
        QVERIFY(journalRows(t.ctx(), {AccountKind::Bank, u"XJ"_s, {}, {}, {}}).isEmpty());
        QCOMPARE(journalRows(t.ctx(), {AccountKind::Cash, u"XJ"_s, {}, {}, u"支付"_s}).rows.size(), 1);

        QCOMPARE(column(t.db(),
                        u"SELECT 操作内容 FROM Sys_操作流水表 WHERE 操作内容 LIKE '录入%' ORDER BY 序号"_s),
                 (QStringList{u"录入收款单，收款单号是：18GM20261213001"_s,
                              u"录入付款单，付款单号是：18PM20261213001"_s}));
        // Loading by number returns the saved amount, account kind and entering operator.
        const std::optional<MoneyDocument> loaded = receipts.load(gm.value());
        QVERIFY(loaded);
        QCOMPARE(loaded->amount, 250.00);
        QCOMPARE(loaded->kind, AccountKind::Cash);
        QCOMPARE(loaded->operatorName, t.ctx().operatorName());
        QVERIFY(checkLedger(t.db()).ok());
    }

    // Settling in full and in part, with a return item, on both sides.
    void settlements() {
        TestDb t;
        addAccount(t.ctx(), u"XJ"_s, AccountKind::Cash, 0);
        MoneyDocumentService receipts(t.ctx(), MoneySide::Receipt), payments(t.ctx(), MoneySide::Payment);
        Database& db = t.db();

        // 120.00 and 80.00; a receipt of 150.00 as 120.00 + 30.00.
        const qint64 a = receivable(t.ctx(), 120.00, u"18SG20261213001"_s);
        const qint64 b = receivable(t.ctx(), 80.00, u"18SG20261213002"_s);
        MoneyDocument r = receiptOf(150.00);
        r.lines << lineOf(receipts, u"KH001"_s, a) << lineOf(receipts, u"KH001"_s, b, 30.00);
        QVERIFY(receipts.save(r));
        // a is paid in full and closes; b keeps 80.00 − 30.00 = 50.00 open and is still offered.
        QVERIFY(complete(db, a));
        QVERIFY(!complete(db, b));
        const QList<OpenItem> left = receipts.offer(u"KH001"_s);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].open, 50.00);

        // 80.00 and a return of −45.50 settled by 34.50 together.
        const qint64 c = receivable(t.ctx(), 80.00, u"18SG20261213003"_s, u"KH002"_s);
        // A return item of −45.50 against 80.00: 80.00 − 45.50 = 34.50 settles both.
        const qint64 d = receivable(t.ctx(), -45.50, u"18EP20261213001"_s, u"KH002"_s);
        MoneyDocument r2 = receiptOf(34.50);
        r2.partyNo = u"KH002"_s;
        r2.lines << lineOf(receipts, u"KH002"_s, c) << lineOf(receipts, u"KH002"_s, d);
        // The picker proposes the return's negative open amount unchanged.
        QCOMPARE(r2.lines[1].amount, -45.50);
        QVERIFY(receipts.save(r2));
        QVERIFY(complete(db, c));
        QVERIFY(complete(db, d));

        // A payable in two payments: the second is offered the rest.
        const qint64 p = payable(t.ctx(), 500.00, u"18IL20261213001"_s);
        MoneyDocument p1 = paymentOf(200.00);
        // 200.00 of 500.00 paid, so the next offer shows 300.00 open.
        p1.lines << lineOf(payments, u"GYS001"_s, p, 200.00);
        QVERIFY(payments.save(p1));
        QCOMPARE(payments.offer(u"GYS001"_s).value(0).open, 300.00);
        MoneyDocument p2 = paymentOf(300.00);
        p2.lines << lineOf(payments, u"GYS001"_s, p);
        QVERIFY(payments.save(p2));
        QVERIFY(complete(db, p, u"Cas_应付款信息表"_s));
        // The payment line carries the payable's reference as it was stored, at 20 characters.
        QCOMPARE(
            db.scalar(u"SELECT 对应单号 FROM Cas_付款单子表 WHERE 付款单号 = '18PM20261213002'"_s).toString(),
            u"供应商送货单-2026-12-0001"_s.left(20));
        // 150.00 + 34.50 − 500.00 = −315.50: the cash account goes below zero without refusal.
        QCOMPARE(balanceOf(db, u"XJ"_s), 150.00 + 34.50 - 500.00);
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(u'\n')));
    }

    // Sums in fen, and every refusal: the message, the field, and nothing
    // written (no header, line, journal row, balance, settlement or number).
    void refusals_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        // In double arithmetic 0.10 + 0.20 is not exactly 0.30, so this row saves only if the sums
        // are compared in whole fen.
        QTest::newRow("0.10 + 0.20 for 0.30 is saved") << u"fen"_s << QString();
        // The lines total 100.00 against a receipt of 99.99.
        QTest::newRow("99.99 for lines of 100.00")
            << u"short"_s << u"您所选择的单据的金额不等于您输入的收款单的金额！"_s;
        // Switching the category after lines were picked leaves the lines counted: 0.30 against
        // 0.20.
        QTest::newRow("lines after the category left 应收货款")
            << u"category"_s << u"您所选择的单据的金额不等于您输入的收款单的金额！"_s;
        QTest::newRow("no account") << u"noAccount"_s << u"请选择收款帐号，然后再进行保存！"_s;
        // 0.004 is under one fen and counts as no amount.
        QTest::newRow("amount 0") << u"zero"_s << u"请输入收款金额，然后再进行保存！"_s;
        QTest::newRow("no summary") << u"noSummary"_s << u"请输入款项摘要，然后再进行保存！"_s;
        QTest::newRow("no payer") << u"noPayer"_s << u"请选择付款人，然后再进行保存！"_s;
        // The account is moved to organisation 19, out of reach of this context's organisation.
        QTest::newRow("account of another organisation")
            << u"foreignAccount"_s << u"没有该帐户, 请选择其他账户!"_s;
        QTest::newRow("account deleted meanwhile") << u"deletedAccount"_s << u"没有该帐户, 请选择其他账户!"_s;
        // XJ is a cash account but the document says bank.
        QTest::newRow("cash account chosen as bank") << u"wrongKind"_s << u"没有银行帐户对应!"_s;
        QTest::newRow("item gone") << u"itemGone"_s << u"应收款18SG20261213001已不存在, 请重新选择!"_s;
        QTest::newRow("item complete")
            << u"itemComplete"_s << u"应收款18SG20261213001已经结清, 请重新选择!"_s;
        QTest::newRow("payer changed after picking")
            << u"otherParty"_s << u"应收款18SG20261213001不是该单位的款项, 请重新选择!"_s;
        // A user whose only right is the receipt query.
        QTest::newRow("no right") << u"noRight"_s << u"您没有被授权使用本功能，谢谢使用本系统！"_s;
    }
    void refusals() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        // Opened at 10.00; a successful save of 0.10 + 0.20 makes 10.30.
        addAccount(t.ctx(), u"XJ"_s, AccountKind::Cash, 10.00);
        MoneyDocumentService receipts(t.ctx(), MoneySide::Receipt);
        const qint64 a = receivable(t.ctx(), 0.10, u"18SG20261213001"_s);
        const qint64 b = receivable(t.ctx(), 0.20, u"18SG20261213002"_s);
        MoneyDocument r = receiptOf(0.30);
        r.lines << lineOf(receipts, u"KH001"_s, a) << lineOf(receipts, u"KH001"_s, b);
        if (damage == u"short"_s) {
            r.amount = 99.99;
            r.lines[0].amount = 60.00;
            r.lines[1].amount = 40.00;
        } else if (damage == u"category"_s) {
            r.category = u"其他收款"_s;
            r.amount = 0.20;
        } else if (damage == u"noAccount"_s) {
            r.account.clear();
        } else if (damage == u"zero"_s) {
            r.amount = 0.004;
        } else if (damage == u"noSummary"_s) {
            r.summary = u"  "_s;
        } else if (damage == u"noPayer"_s) {
            r.partyName.clear();
        } else if (damage == u"foreignAccount"_s) {
            db.exec(u"UPDATE Bas_帐户信息表 SET 机构编号 = '19' WHERE 账户编号 = 'XJ'"_s);
        } else if (damage == u"deletedAccount"_s) {
            db.exec(u"DELETE FROM Bas_帐户信息表 WHERE 账户编号 = 'XJ'"_s);
        } else if (damage == u"wrongKind"_s) {
            r.kind = AccountKind::Bank;
        } else if (damage == u"itemGone"_s) {
            db.exec(u"DELETE FROM Cas_应收款信息表 WHERE 序号 = ?"_s, {a});
        } else if (damage == u"itemComplete"_s) {
            db.exec(u"UPDATE Cas_应收款信息表 SET 完成标志 = 1 WHERE 序号 = ?"_s, {a});
        } else if (damage == u"otherParty"_s) {
            r.partyNo = u"KH002"_s;
        } else if (damage == u"noRight"_s) {
            t.addUser(u"180009"_s, u"李四"_s, {{u"收款单查询"_s, u"*"_s}});
            t.actAs(u"180009"_s);
        }
        // Counted before saving, because the opening row already exists.
        const int journal = count(db, u"Cas_日记帐表"_s);
        const ResultOf<QString> saved = receipts.save(r);
        if (message.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.message()));
            QVERIFY(complete(db, a) && complete(db, b));
            QCOMPARE(balanceOf(db, u"XJ"_s), 10.30);
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(saved.message(), message);
        QCOMPARE(count(db, u"Cas_收款单主表"_s), 0);
        QCOMPARE(count(db, u"Cas_收款单子表"_s), 0);
        QCOMPARE(count(db, u"Cas_日记帐表"_s), journal);
        // No item is touched by a refusal; only itemComplete has one flagged row, set by the
        // damage itself.
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 已收金额 <> 0 OR 完成标志 <> 0"_s)
                     .toInt(),
                 damage == u"itemComplete"_s ? 1 : 0);
        // balanceOf cannot find the account in these two cases, so its balance is not compared.
        if (damage != u"foreignAccount"_s && damage != u"deletedAccount"_s)
            QCOMPARE(balanceOf(db, u"XJ"_s), 10.00);
        // A refusal uses up no number: the next preview is still the day's first.
        QCOMPARE(receipts.previewNumber(kDay), u"18GM20261213001"_s);
    }

    // A payment for goods needs lines; the picker refuses an item twice.
    void paymentAndPickerChecks() {
        TestDb t;
        addAccount(t.ctx(), u"XJ"_s, AccountKind::Cash, 0);
        MoneyDocumentService payments(t.ctx(), MoneySide::Payment);
        // A goods payment without lines is refused.
        const ResultOf<QString> saved = payments.save(paymentOf(10.00));
        QVERIFY(!saved);
        QCOMPARE(saved.message(), u"付款单没有选择对应的采购单"_s);
        payable(t.ctx(), 10.00, u"18IL20261213001"_s);
        MoneyDocument p = paymentOf(10.00);
        const OpenItem item = payments.offer(u"GYS001"_s).value(0);
        QVERIFY(payments.pick(p, item));
        // Picking the same item again is refused and adds no second line.
        const Result twice = payments.pick(p, item);
        QCOMPARE(twice.message(), u"该应付款信息已经在本付款单被选择过, 不能重复选择!"_s);
        QCOMPARE(p.lines.size(), 1);
        // The cash balance may go below zero.
        QVERIFY(payments.save(p));
        // 0 − 10.00 = −10.00.
        QCOMPARE(balanceOf(t.db(), u"XJ"_s), -10.00);
    }

    // Four workstations on one bank account opened at 0: 200 receipts of
    // 10.01 over four items of 500.50 and 200 payments of 5.00 over two
    // payables of 500.00 end at 1,002.00; the journal replays to it, all six
    // items are complete, the numbers run without gaps.
    void fourWorkstationsOnOneAccount() {
        TestDb t;
        Database& db = t.db();
        openSharedBank(t);
        // Four stations × 50 = 200 receipts and 200 payments, matching the figures in the comment
        // above.
        const int perStation = 50;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int k = 0; k < 4; ++k)
            procs.push_back(startStation(t, k, perStation));
        QString failures;
        for (auto& p : procs) {
            // Up to five minutes per station; one that hangs is killed and counted as failed.
            const bool finished = p->waitForFinished(300000);
            if (!finished) p->kill(), p->waitForFinished(10000);
            const QString err = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
            // Stations print only errors, so any stderr text is a failure even with exit code 0.
            if (!finished || p->exitCode() != 0 || !err.isEmpty()) failures += err + u'\n';
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        // 200 × 10.01 − 200 × 5.00 = 2002.00 − 1000.00 = 1002.00.
        QCOMPARE(balanceOf(db, u"YH"_s), 1002.00);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 完成标志 = 1"_s).toInt(), 4);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Cas_应付款信息表 WHERE 完成标志 = 1"_s).toInt(), 2);
        // Numbers 001 to 200 in order with none missing or repeated, across all stations.
        QCOMPARE(column(db, u"SELECT 收款单号 FROM Cas_收款单主表 ORDER BY 收款单号"_s),
                 dayNumbers(u"GM"_s, 4 * perStation));
        QCOMPARE(column(db, u"SELECT 付款单号 FROM Cas_付款单主表 ORDER BY 付款单号"_s),
                 dayNumbers(u"PM"_s, 4 * perStation));
        // Row by row, each balance is the one before it plus this movement.
        const DataSet rows = journalRows(t.ctx(), {AccountKind::Bank, u"YH"_s, {}, {}, {}});
        // The opening row plus 4 × 50 × 2 document rows = 401.
        QCOMPARE(rows.rows.size(), 1 + 8 * perStation);
        qint64 fen = 0;
        // Columns are read by position. The running sum starts at 0 because the account opened at
        // 0, so the opening row is skipped.
        for (int i = 1; i < rows.rows.size(); ++i) {
            fen += toFen(rows.value(i, 3).toDouble()) - toFen(rows.value(i, 4).toDouble());
            QCOMPARE(toFen(rows.value(i, 5).toDouble()), fen);
        }
        const LedgerReport report = checkLedger(db);
        // Only the first ten violations go into the failure message.
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u'\n')));
    }

    // A workstation killed while it saves: each receipt and payment is there
    // with its lines, settlements, journal row and balance, or not at all.
    void workstationKilledMidSave() {
        TestDb t;
        Database& db = t.db();
        openSharedBank(t);
        std::unique_ptr<QProcess> p = startStation(t, 0, 50);
        QVERIFY(p->waitForStarted());
        // Waits up to a minute for at least three saved receipts, so the kill lands while saving
        // is under way.
        QTRY_VERIFY_WITH_TIMEOUT(db.scalar(u"SELECT COUNT(*) FROM Cas_收款单主表"_s).toInt() >= 3, 60000);
        p->kill();
        p->waitForFinished(10000);
        const int receipts = count(db, u"Cas_收款单主表"_s), payments = count(db, u"Cas_付款单主表"_s);
        // Each document here has exactly one line, so line and header counts must match.
        QCOMPARE(count(db, u"Cas_收款单子表"_s), receipts);
        QCOMPARE(count(db, u"Cas_付款单子表"_s), payments);
        // The opening row plus one journal row per saved document.
        QCOMPARE(count(db, u"Cas_日记帐表"_s), 1 + receipts + payments);
        // In fen, 10.01 is 1001 and 5.00 is 500.
        QCOMPARE(toFen(balanceOf(db, u"YH"_s)), receipts * 1001LL - payments * 500LL);
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u'\n')));
    }

    // The books check replays each account's journal: a lost update of the
    // balance, or a row whose balance does not follow, is found.
    void ledgerCheckReplaysTheJournal_data() {
        QTest::addColumn<QString>("damage");
        // Shifts every stored balance by 0.01 with the journal left alone.
        QTest::newRow("balance drifted") << u"UPDATE Bas_帐户信息表 SET 账户余额 = 账户余额 + 0.01"_s;
        // Breaks the balance on the receipt's row only.
        QTest::newRow("row balance wrong")
            << u"UPDATE Cas_日记帐表 SET 余额 = 余额 + 1 WHERE 借方金额 <> 0"_s;
        // Removes the receipt's row, so the stored 6.25 no longer follows from the journal.
        QTest::newRow("row lost") << u"DELETE FROM Cas_日记帐表 WHERE 借方金额 <> 0"_s;
    }
    void ledgerCheckReplaysTheJournal() {
        QFETCH(QString, damage);
        TestDb t;
        // 5.00 opening plus a 1.25 receipt; the 其他收款 category needs no lines.
        addAccount(t.ctx(), u"XJ"_s, AccountKind::Cash, 5.00);
        MoneyDocument r = receiptOf(1.25);
        r.category = u"其他收款"_s;
        QVERIFY(MoneyDocumentService(t.ctx(), MoneySide::Receipt).save(r));
        // The books are clean before the damage, so the later failure comes from the damage alone.
        QVERIFY(checkLedger(t.db()).ok());
        t.db().exec(damage);
        const LedgerReport report = checkLedger(t.db());
        QVERIFY(!report.ok());
        // The report must name the damaged account.
        QVERIFY2(report.violations.join(u'\n').contains(u"账户 XJ"_s),
                 qPrintable(report.violations.join(u'\n')));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--money", runStation)
TARVIK_TEST_MAIN(TestMoneyDocuments)
#include "tst_money_documents.moc"
