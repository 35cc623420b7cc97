/*
 * Tests the receivable and payable open-item functions of a TestDb whose organisation is 18: the
 * creators, the settle and close calls, and the queries. payable and receivable build one item
 * each with fixed document numbers, so two items made by them share those numbers and differ only
 * by party and amount. Each settle call adds to an item's settled amount. Close marks complete
 * those items of the current organisation whose amount and settled amount agree in fen. The open
 * queries then list what is left, with its open amount.
 */
#include "core/Transaction.h"
#include "finance/OpenItems.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

PayableItem payable(double amount, const QString& provider = u"GYS001"_s) {
    PayableItem p;
    p.providerNo = provider;
    p.receiptNo = u"18IL20261213001"_s;
    p.refNo = u"18PO20261210001"_s;
    p.date = QDate(2026, 12, 13);
    p.amount = amount;
    p.remark = u"采购入库"_s;
    return p;
}

ReceivableItem receivable(double amount, const QString& client = u"KH001"_s) {
    ReceivableItem r;
    r.clientNo = client;
    r.orderNo = u"PO-778"_s;
    r.refNo = u"18SH20261213001"_s;
    r.deliveredBy = u"赵六"_s;
    r.amount = amount;
    r.date = QDate(2026, 12, 13);
    r.materialNo = u"18001"_s;
    r.materialName = u"BOPP光膜"_s;
    r.unit = u"kg"_s;
    r.quantity = 10;
    // The price is derived as amount / 10 for the 10 units, so a line of 80 has a price of 8.
    r.price = amount / 10;
    r.lineAmount = amount;
    r.documentKind = amount < 0 ? u"退货单"_s : u"送货单"_s;
    return r;
}

} // namespace

class TestOpenItems : public QObject {
    Q_OBJECT
private slots:
    // Settlements add up; an item closes when its amount and what was
    // settled are the same in fen (not when the floats are equal).
    void settleAndClose_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<double>>("settlements");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<double>("open");
        // 100.0049 and 60 + 40 both come to 10000 fen.
        QTest::newRow("4-decimal amount covered in fen") << 100.0049 << QList<double>{60, 40} << true << 0.0;
        // 99.9951 rounds to 10000 fen, and so does 33.33 + 33.33 + 33.34.
        QTest::newRow("4-decimal amount rounding up") << 99.9951 << QList<double>{33.33, 33.33, 33.34} << true << 0.0;
        // Three doubles of 0.1 sum to slightly more than 0.3, yet the fen totals both come to 30.
        QTest::newRow("float noise of three payments") << 0.3 << QList<double>{0.1, 0.1, 0.1} << true << 0.0;
        QTest::newRow("one cent short stays open") << 100.0 << QList<double>{99.99} << false << 0.01;
        // Settling more than the amount leaves −5.00 open, and the item does not complete.
        QTest::newRow("over-paid stays open") << 100.0 << QList<double>{105} << false << -5.0;
        // −12.3456 rounds to −1235 fen, which matches the settlement of −12.35.
        QTest::newRow("negative item closes at its negative amount") << -12.3456 << QList<double>{-12.35} << true << 0.0;
    }
    void settleAndClose() {
        QFETCH(double, amount);
        QFETCH(QList<double>, settlements);
        QFETCH(bool, complete);
        QFETCH(double, open);
        TestDb t;
        // Each row runs on both ledgers in one database; each side's open query sees only its own
        // table.
        for (const bool payables : {true, false}) {
            Transaction tx(t.db());
            const qint64 id = payables ? addPayable(t.ctx(), payable(amount)) : addReceivable(t.ctx(), receivable(amount));
            for (double s : settlements)
                QVERIFY(payables ? settlePayable(t.ctx(), id, s) : settleReceivable(t.ctx(), id, s));
            // The close count is 1 when the row's item closes and 0 otherwise.
            QCOMPARE(payables ? closePayables(t.ctx()) : closeReceivables(t.ctx()), complete ? 1 : 0);
            // The transaction is committed before the open query reads the items.
            tx.commit();
            const QList<OpenItem> items = payables ? openPayables(t.ctx()) : openReceivables(t.ctx());
            QCOMPARE(items.size(), complete ? 0 : 1);
            if (!complete) QCOMPARE(items[0].open, open);
        }
    }

    // What the creators store, and what the queries of a party return.
    void createAndQuery() {
        TestDb t;
        const qint64 p1 = addPayable(t.ctx(), payable(1234.5678));
        addPayable(t.ctx(), payable(10, u"GYS002"_s));
        Query q(t.db(), u"SELECT 机构编号, 供应商编号, 入库单号, 对应单号, 单据金额, 已付金额, 完成标志, 备注 FROM Cas_应付款信息表 "
                        u"WHERE 序号 = ?"_s);
        q.bind(p1).exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"18"_s);
        QCOMPARE(q.text(2), u"18IL20261213001"_s);
        QCOMPARE(q.text(3), u"18PO20261210001"_s);
        QCOMPARE(q.num(4), 1234.5678);
        QCOMPARE(q.num(5), 0.0);
        QCOMPARE(q.integer(6), 0);
        QCOMPARE(q.text(7), u"采购入库"_s);
        QCOMPARE(openPayables(t.ctx(), u"GYS001"_s).size(), 1);
        // The open total is rounded to fen: 1234.5678 gives 1234.57.
        QCOMPARE(openPayableTotal(t.ctx(), u"GYS001"_s), 1234.57);

        const qint64 r1 = addReceivable(t.ctx(), receivable(-50));
        // A receivable gets category 应收货款 and stays open even when its amount is negative.
        QCOMPARE(t.db().scalar(u"SELECT 款项类别 FROM Cas_应收款信息表 WHERE 序号 = ?"_s, {r1}).toString(), u"应收货款"_s);
        QCOMPARE(t.db().scalar(u"SELECT 完成标志 FROM Cas_应收款信息表 WHERE 序号 = ?"_s, {r1}).toInt(), 0);
        addReceivable(t.ctx(), receivable(80, u"KH002"_s));
        // Only KH001's −50 counts; KH002's 80 belongs to another party.
        QCOMPARE(openReceivableTotal(t.ctx(), u"KH001"_s), -50.0);
        // Both receivables share the document number 18SH20261213001, so removing by that number
        // deletes the items of both clients.
        QCOMPARE(removeReceivablesOf(t.ctx(), u"18SH20261213001"_s), 2);
        QVERIFY(openReceivables(t.ctx()).isEmpty());
    }

    // Closing covers the whole organisation, and only it.
    void closingCoversTheOrganisationOnly() {
        TestDb t;
        const qint64 mine = addPayable(t.ctx(), payable(20));
        const qint64 other = addPayable(t.ctx(), payable(30, u"GYS009"_s));
        // Both payables are made fully paid, then the second moves to organisation 19, so closing
        // completes only the first.
        t.db().exec(u"UPDATE Cas_应付款信息表 SET 已付金额 = 单据金额"_s);
        t.db().exec(u"UPDATE Cas_应付款信息表 SET 机构编号 = '19' WHERE 序号 = ?"_s, {other});
        QCOMPARE(closePayables(t.ctx()), 1);
        QCOMPARE(t.db().scalar(u"SELECT 完成标志 FROM Cas_应付款信息表 WHERE 序号 = ?"_s, {mine}).toInt(), 1);
        QCOMPARE(t.db().scalar(u"SELECT 完成标志 FROM Cas_应付款信息表 WHERE 序号 = ?"_s, {other}).toInt(), 0);
        // Another organisation's item cannot be settled from here.
        QVERIFY(!settlePayable(t.ctx(), other, 1));
    }
};

TARVIK_TEST_MAIN(TestOpenItems)
#include "tst_open_items.moc"
