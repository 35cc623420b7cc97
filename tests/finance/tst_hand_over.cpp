// Fund hand-over: entry stores a pending record and moves no money;
// confirmation posts it out of the default cash account once, whichever
// workstation confirms first; refusals write nothing.

#include "CashFixture.h"
#include "admin/LedgerCheck.h"
#include "finance/HandOver.h"
#include "finance/Journal.h"
#include "support/TestMain.h"
#include "support/Workstation.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The working day for the second workstation and the end of the journal query's range, which runs
// over the thirty days up to it.
const QDate kDay(2026, 12, 13);

// Reads the stored balance column of organisation '18' straight from the table, so the assertions
// check what was posted rather than what the service reports.
double balanceOf(Database& db, const QString& account) {
    return db.scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 账户编号 = ? AND 机构编号 = '18'"_s, {account})
        .toDouble();
}

// Counts journal rows carrying the hand-over summary: 0 means no confirmation has posted yet, 1
// means exactly one posting however many confirmations were tried.
int handOverRows(Database& db) {
    return db.scalar(u"SELECT COUNT(*) FROM Cas_日记帐表 WHERE 摘要 = '交割现金款项'"_s).toInt();
}

// Every entry here uses the same giver and receiver. A refusal aborts the whole run with qFatal
// rather than failing one check, because each later step needs the returned record id.
qint64 enter(HandOverService& s, double amount) {
    const ResultOf<qint64> id = s.enter({amount, u"王会计"_s, u"总部出纳"_s});
    if (!id) qFatal("hand-over refused: %s", qPrintable(id.message()));
    return id.value();
}

} // namespace

class TestHandOver : public QObject {
    Q_OBJECT
private slots:
    // Opened at 800.00; receipt 250.00; payment 320.40; a hand-over of 300
    // entered, a receipt of 100.00, then the hand-over confirmed: the
    // balance at confirmation is the account's then, not the one at entry.
    void handOverBetweenReceiptsAndPayments() {
        TestDb t;
        Database& db = t.db();
        addCash(t.ctx(), u"XJ"_s, 800.00);
        moveCash(t.ctx(), MoneySide::Receipt, 250.00);
        moveCash(t.ctx(), MoneySide::Payment, 320.40);
        HandOverService s(t.ctx());
        // 800.00 + 250.00 − 320.40 = 729.60, the balance the service reports before anything is
        // handed over.
        QCOMPARE(s.currentBalance(), 729.60);
        const qint64 id = enter(s, 300);
        QCOMPARE(balanceOf(db, u"XJ"_s), 729.60); // entry moves no money
        QCOMPARE(handOverRows(db), 0);
        // The record keeps the balance as it would be right after entry, 729.60 − 300 = 429.60;
        // the checks below show the posting ignores this stored figure.
        QCOMPARE(db.scalar(u"SELECT 余额 FROM Cas_款项交割记录表 WHERE 序号 = ?"_s, {id}).toDouble(), 429.60);
        // A receipt landing between entry and confirmation, which lifts the account to 829.60
        // before the hand-over is posted.
        moveCash(t.ctx(), MoneySide::Receipt, 100.00);
        QCOMPARE(s.pending().rows.size(), 1);

        const Result confirmed = s.confirm(id);
        QVERIFY2(confirmed, qPrintable(confirmed.message()));
        // 829.60 − 300 = 529.60: the hand-over is taken from the balance as it stands when
        // confirmed.
        QCOMPARE(balanceOf(db, u"XJ"_s), 529.60);
        // Once confirmed, the record leaves the pending list and shows among the records.
        QVERIFY(s.pending().isEmpty());
        QCOMPARE(s.records().rows.size(), 1);

        const DataSet rows = journalRows(t.ctx(), {AccountKind::Cash, u"XJ"_s, kDay.addDays(-30), kDay, {}});
        const auto at = [&](int row, const QString& c) { return rows.value(row, rows.columnIndex(c)); };
        QList<double> balances;
        qint64 debit = 0, credit = 0;
        // Starts at 1 to skip the account's opening row, so the sums cover only the four
        // movements.
        for (int i = 1; i < rows.rows.size(); ++i) {
            balances << at(i, u"余额"_s).toDouble();
            // Summed in whole fen so float rounding cannot disturb the totals: debits 250.00 +
            // 100.00 = 35000, credits 320.40 + 300.00 = 62040.
            debit += toFen(at(i, u"借方金额"_s).toDouble());
            credit += toFen(at(i, u"贷方金额"_s).toDouble());
        }
        QCOMPARE(balances, (QList<double>{1050.00, 729.60, 829.60, 529.60}));
        QCOMPARE(debit, 35000);
        QCOMPARE(credit, 62040);
        // The last row is the hand-over posting. It is a credit with no document number, since no
        // receipt or payment document lies behind it.
        const int last = rows.rows.size() - 1;
        QCOMPARE(at(last, u"摘要"_s).toString(), u"交割现金款项"_s);
        QCOMPARE(at(last, u"支付类型"_s).toString(), u"交出款项"_s);
        QCOMPARE(at(last, u"类别名称"_s).toString(), u"现金"_s);
        QVERIFY(at(last, u"单据编号"_s).toString().isEmpty());

        // Entry and confirmation each log one line; ordering by 序号 gives the entry line first.
        Query log(db, u"SELECT 操作内容 FROM Sys_操作流水表 WHERE 操作内容 LIKE '款项交割%' ORDER BY 序号"_s);
        log.exec();
        QStringList lines;
        while (log.next()) lines << log.text(0);
        QCOMPARE(lines, (QStringList{u"款项交割, 交出人: %1 接收人: 总部出纳 交割金额: 300.00"_s.arg(t.ctx().operatorName()),
                                     u"款项交割确认, 确认的序号: %1 金额: 300.00"_s.arg(id)}));
        // The ledger check replays the journal against the stored balances.
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(u'\n')));
    }

    // Two workstations confirm the same record from the list each read:
    // the first posts it, the second is refused and nothing more is written.
    void confirmedOnTwoWorkstations() {
        TestDb t;
        addCash(t.ctx(), u"XJ"_s, 500.00);
        HandOverService here(t.ctx());
        const qint64 id = enter(here, 120.50);
        // A second context on the same connection stands for another workstation sharing the
        // database.
        Workstation other(t.connection(), kDay);
        HandOverService there(other.ctx());
        // The other station reads the pending list before either side confirms, so both hold the
        // same record id.
        QCOMPARE(there.pending().rows.size(), 1);
        QVERIFY(there.confirm(id));
        // This confirmation comes second and is refused with the service's fixed failure message.
        const Result second = here.confirm(id);
        QVERIFY(!second);
        QCOMPARE(second.message(), HandOverService::failedMessage());
        // Only one journal row and one debit exist: 500.00 − 120.50 = 379.50.
        QCOMPARE(handOverRows(t.db()), 1);
        QCOMPARE(balanceOf(t.db(), u"XJ"_s), 379.50);
    }

    // The entry's checks, in the window's order, and nothing written.
    void entryRefusals_data() {
        // Each row breaks one field and keeps the ones checked before it valid, so the expected
        // message shows which check runs first.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("giver");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Zero fails the presence check and −5.0 the sign check; each has its own message.
        QTest::newRow("no amount") << 0.0 << u"甲"_s << u"乙"_s << u"请填入交出金额,然后再进行保存!"_s << u"交出金额"_s;
        QTest::newRow("negative amount")
            << -5.0 << u"甲"_s << u"乙"_s << u"交出金额必须大于零, 请重新填入交出金额!"_s << u"交出金额"_s;
        // A giver of a single space counts as empty.
        QTest::newRow("no giver") << 5.0 << u" "_s << u"乙"_s << u"请填入交出人姓名,然后再进行保存!"_s << u"交出人"_s;
        // A null receiver, unlike the blank giver, tests the missing-value case.
        QTest::newRow("no receiver") << 5.0 << u"甲"_s << QString() << u"请填入接收人姓名,然后再进行保存!"_s << u"接收人"_s;
    }
    void entryRefusals() {
        QFETCH(double, amount);
        QFETCH(QString, giver);
        QFETCH(QString, receiver);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        const ResultOf<qint64> r = HandOverService(t.ctx()).enter({amount, giver, receiver});
        QVERIFY(!r);
        QCOMPARE(r.message(), message);
        // field names the refused input, which the entry window then focuses.
        QCOMPARE(r.field(), field);
        // A refusal writes no record at all.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Cas_款项交割记录表"_s).toInt(), 0);
    }

    // Confirmation refused without a default cash account and with nothing
    // chosen; of several default cash accounts the lowest number pays.
    void confirmationAccount_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no default cash account") << u"noDefault"_s << u"没有设置默认的现金账户, 不能确认款项交割!"_s;
        QTest::newRow("nothing chosen") << u"none"_s << u"没有需要确认的款项交割记录!"_s;
        QTest::newRow("several: the lowest number") << u"several"_s << QString();
    }
    void confirmationAccount() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TestDb t;
        // XJ2 is created first and is a default cash account in every case except noDefault.
        addCash(t.ctx(), u"XJ2"_s, 100.00, setup != u"noDefault"_s);
        // In the several case XJ1 is added too, so two default cash accounts exist and the lower
        // number must be chosen.
        if (setup == u"several"_s) addCash(t.ctx(), u"XJ1"_s, 100.00);
        HandOverService s(t.ctx());
        const qint64 id = enter(s, 40);
        // Id 0 stands for nothing chosen in the none case.
        const Result r = s.confirm(setup == u"none"_s ? 0 : id);
        if (message.isEmpty()) {
            QVERIFY2(r, qPrintable(r.message()));
            // 100.00 − 40 = 60.00 from XJ1; XJ2 stays at 100.00 even though it was created first.
            QCOMPARE(balanceOf(t.db(), u"XJ1"_s), 60.00);
            QCOMPARE(balanceOf(t.db(), u"XJ2"_s), 100.00);
            return;
        }
        QCOMPARE(r.message(), message);
        // Neither refusal posts a journal row.
        QCOMPARE(handOverRows(t.db()), 0);
        QCOMPARE(s.pending().rows.size(), 1); // still pending: the mark was rolled back
    }
};

TARVIK_TEST_MAIN(TestHandOver)
#include "tst_hand_over.moc"
