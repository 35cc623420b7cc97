// The books check of production orders: stock in production against the
// orders, and each order's process data, summary and picture rows.

#include "admin/LedgerCheck.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Orders of P: one of 500 with 120 received, one of 80; one of Q with more
// received than ordered; P's stock in production on its first of two rows,
// Q's on its only one. Each order with its three rows.
void seedOrders(Database& db) {
    // Each tuple is order number, product, ordered and received quantity; the part not yet
    // received is ordered minus received, so P's two orders leave 380 + 80 = 460 and Q's leaves
    // 100 − 120 = −20.
    const QList<std::tuple<QString, QString, double, double>> orders = {
        {u"18PN20261213001"_s, u"P"_s, 500, 120},
        {u"18PN20261213002"_s, u"P"_s, 80, 0},
        {u"18PN20261213003"_s, u"Q"_s, 100, 120},
    };
    for (const auto& [no, product, ordered, received] : orders) {
        // Every order is put under organisation 18, so the stock rows below are compared with
        // these sums for organisation 18 only.
        db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 物料编号, 订单数量, 入库数量) VALUES (?, '18', ?, ?, ?)"_s,
                {no, product, ordered, received});
        // Each order gets exactly one row in each of the three child tables; the violation cases
        // delete one of them at a time.
        for (const QString& table : {u"Pro_生产单工艺子表"_s, u"Pro_生产工艺子表"_s, u"Pro_生产单图片子表"_s})
            db.exec(u"INSERT INTO "_s + table + u" (生产单号) VALUES (?)"_s, {no});
    }
    const QString row = u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存, 在产库存) "
                        u"VALUES ('18', ?, ?, 0, 0, 0, 0, ?)"_s;
    // P's whole 460 in production sits on warehouse 1801, matching the sum of its two orders.
    db.exec(row, {u"1801"_s, u"P"_s, 460.0});
    // P's second row holds 0 in production; the case that sets it to 5 expects the report to say
    // it should be 0.
    db.exec(row, {u"1802"_s, u"P"_s, 0.0});
    // The negative amount matches Q's over-receipt, so −20 against an outstanding −20 agrees.
    db.exec(row, {u"1801"_s, u"Q"_s, -20.0});
    // another organisation's product of the same code holds its own orders (none)
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存, 在产库存) "
            u"VALUES ('19', '1901', 'P', 0, 0, 0, 0, 0)"_s);
}

} // namespace

class TestOrderBooks : public QObject {
    Q_OBJECT
private slots:
    // The untouched seed must produce no violations, so each damaged case below starts from books
    // that pass.
    void consistentOrdersPass() {
        TestDb t;
        seedOrders(t.db());
        const LedgerReport r = checkLedger(t.db());
        QVERIFY2(r.ok(), qPrintable(r.violations.join(u'\n')));
    }

    // Each row pairs one damaging statement with text the report must contain; for example,
    // setting Q's received to 70 makes its outstanding 100 − 70 = 30 against the stock row's −20.
    void violationsAreFound_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("found");
        QTest::newRow("stock in production drifted")
            << u"UPDATE Lib_库存信息表 SET 在产库存 = 460.002 WHERE 物料编号 = 'P' AND 仓库编号 = '1801'"_s
            << u"机构 18 物料 P：在产库存 460.002 与生产单未入库数量合计 460"_s;
        QTest::newRow("a receipt that missed the order")
            << u"UPDATE Pro_生产单主表 SET 入库数量 = 70 WHERE 生产单号 = '18PN20261213003'"_s
            << u"机构 18 物料 Q：在产库存 -20 与生产单未入库数量合计 30"_s;
        QTest::newRow("held on a second row") << u"UPDATE Lib_库存信息表 SET 在产库存 = 5 WHERE 仓库编号 = '1802'"_s
                                              << u"在产库存 5 应为 0"_s;
        QTest::newRow("another organisation's row") << u"UPDATE Lib_库存信息表 SET 在产库存 = 80 WHERE 机构编号 = '19'"_s
                                                    << u"机构 19 物料 P：在产库存 80"_s;
        QTest::newRow("orders without a stock row") << u"DELETE FROM Lib_库存信息表 WHERE 物料编号 = 'Q'"_s
                                                    << u"机构 18 物料 Q：没有库存行"_s;
        QTest::newRow("no process data")
            << u"DELETE FROM Pro_生产单工艺子表 WHERE 生产单号 = '18PN20261213002'"_s
            << u"生产单 18PN20261213002 在 Pro_生产单工艺子表 没有行"_s;
        QTest::newRow("no summary") << u"DELETE FROM Pro_生产工艺子表 WHERE 生产单号 = '18PN20261213001'"_s
                                    << u"生产单 18PN20261213001 在 Pro_生产工艺子表 没有行"_s;
        QTest::newRow("no picture row") << u"DELETE FROM Pro_生产单图片子表 WHERE 生产单号 = '18PN20261213003'"_s
                                        << u"生产单 18PN20261213003 在 Pro_生产单图片子表 没有行"_s;
        QTest::newRow("rows left by a deleted order")
            << u"DELETE FROM Pro_生产单主表 WHERE 生产单号 = '18PN20261213002'"_s
            << u"Pro_生产单图片子表：生产单号 18PN20261213002 没有表头"_s;
    }
    // Each case seeds a fresh database and applies one damage; the report only has to contain the
    // expected text, so other violations in it do not fail the case.
    void violationsAreFound() {
        QFETCH(QString, damage);
        QFETCH(QString, found);
        TestDb t;
        seedOrders(t.db());
        t.db().exec(damage);
        const LedgerReport r = checkLedger(t.db());
        QVERIFY2(r.violations.join(u'\n').contains(found), qPrintable(r.violations.join(u'\n')));
    }
};

TARVIK_TEST_MAIN(TestOrderBooks)
#include "tst_order_books.moc"
