// The demo plant's money: receipts settling receivables in full and in part
// (one with a return item), payments, prepayments both ways, a pending and a
// confirmed hand-over, and books that the check finds clean.

#include "admin/LedgerCheck.h"
#include "plant/DemoPlant.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

class TestMoneyDemo : public QObject {
    Q_OBJECT
private slots:
    void demoMoneyCoversEveryCase() {
        TestDb t;
        DemoContext demo{t.ctx()};
        seedDemoPlant(demo);
        Database& db = t.db();
        const auto n = [&](const QString& sql) { return db.scalar(sql).toInt(); };
        // Receivables: complete ones (a return among them), one paid in part, one untouched.
        QVERIFY(n(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 完成标志 = 1 AND 单据金额 > 0"_s) >= 3);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 完成标志 = 1 AND 单据金额 < 0"_s), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 完成标志 = 0 AND 已收金额 > 0"_s), 1);
        QVERIFY(n(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 完成标志 = 0 AND 已收金额 = 0"_s) >= 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_收款单子表 WHERE 单据类型 = '退货单'"_s), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_收款单主表 WHERE 款项类别 = '预收货款'"_s), 1);
        // Payables: one paid in full, one in part; an advance and an expense.
        QVERIFY(n(u"SELECT COUNT(*) FROM Cas_应付款信息表 WHERE 完成标志 = 1"_s) >= 1);
        QVERIFY(n(u"SELECT COUNT(*) FROM Cas_应付款信息表 WHERE 完成标志 = 0 AND 已付金额 > 0"_s) >= 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_付款单主表 WHERE 款项类别 = '预付货款'"_s), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_付款单主表 WHERE 款项类别 = '支付费用'"_s), 1);
        // Hand-over: one confirmed with its journal row, one waiting.
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_款项交割记录表 WHERE 确认标志 = 1"_s), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_款项交割记录表 WHERE 确认标志 = 0"_s), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_日记帐表 WHERE 支付类型 = '交出款项'"_s), 1);
        // Every receipt and payment has its journal row.
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_日记帐表 WHERE 单据编号 LIKE '18GM%' OR 单据编号 LIKE '18PM%'"_s),
                 n(u"SELECT COUNT(*) FROM Cas_收款单主表"_s) + n(u"SELECT COUNT(*) FROM Cas_付款单主表"_s));
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(u'\n')));
    }
};

TARVIK_TEST_MAIN(TestMoneyDemo)
#include "tst_money_demo.moc"
