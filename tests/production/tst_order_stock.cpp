// Stock in production (Lib_库存信息表.在产库存) over an order's life, and the
// outsourced order as the source of a 委外入库 receipt.

#include "admin/LedgerCheck.h"
#include "production/OrderTestPlant.h"
#include "production/ProductionOrders.h"
#include "support/TestMain.h"
#include "warehouse/GoodsReceipts.h"

#include <QDebug>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The 委外入库 type is looked up by name and dereferenced unchecked, so the type must exist.
const ReceiptType& outsourcedType() { return *receiptType(u"委外入库"_s); }

// A 委外入库 of `quantity` taken from the order, as the receipt window fills it.
ResultOf<QString> receive(TestDb& t, const QString& order, double quantity) {
    // Fills the receipt from the order as the window does, and hands back the fill's failure if it
    // has one. Otherwise it sets type 103 and today's date, replaces only the first line's
    // quantity, and saves.
    GoodsReceiptService s(t.ctx());
    ResultOf<GoodsReceipt> filled = s.fromSource(outsourcedType(), order);
    if (!filled) return filled.status();
    GoodsReceipt r = filled.value();
    r.typeCode = u"103"_s;
    r.date = t.ctx().today();
    r.lines[0].quantity = quantity;
    return s.save(r);
}

// On failure the message is logged and an empty number is returned, so the caller's isEmpty check
// fails with the reason in the output.
QString must(const ResultOf<QString>& r) {
    if (!r) qWarning().noquote() << r.message();
    return r ? r.value() : QString();
}

void approve(TestDb& t, const QString& number) {
    ProductionOrderService s(t.ctx());
    const std::optional<ProductionOrder> loaded = s.load(number);
    QVERIFY(loaded);
    // true passes the review, with an empty opinion.
    const Result r = s.review(*loaded, true, {});
    QVERIFY2(r, qPrintable(r.message()));
}

// Empty when the ledger check finds no violation, so a failing compare prints every violation.
QString checked(Database& db) { return checkLedger(db).violations.join(u'\n'); }

double stored(Database& db, const QString& order) {
    return db.scalar(u"SELECT 入库数量 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {order}).toDouble();
}
QString storeWord(Database& db, const QString& order) {
    return db.scalar(u"SELECT 入库状态 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {order}).toString();
}

} // namespace

class TestOrderStock : public QObject {
    Q_OBJECT
private slots:
    // Product P (Q): A (outsourced) 5,000 and B 1,200 entered → 6,200; A
    // modified to 4,500, B moved to Q → 4,500 (1,200); A approved, a 委外入库
    // of 300 → 4,200; A reversed and deleted → 0. The books agree at each step.
    void stockInProductionFollowsTheOrder() {
        TestDb t;
        Database& db = t.db();
        seedOrderPlant(db);
        // Approval is required, so both orders wait until A is approved below.
        setOrderApproval(db, true);
        ProductionOrderService s(t.ctx());
        const QDate today = t.ctx().today();

        // The third argument makes the order outsourced.
        const QString a = must(s.create(plantOrder(u"P"_s, 5000, true, today)));
        const QString b = must(s.create(plantOrder(u"P"_s, 1200, false, today)));
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // 5,000 + 1,200 = 6,200.
        QCOMPARE(inProduction(db, u"P"_s), 6200.0);
        QCOMPARE(checked(db), QString());

        std::optional<ProductionOrder> oa = s.load(a);
        QVERIFY(oa);
        oa->quantity = 4500;
        QVERIFY(s.modify(*oa));
        std::optional<ProductionOrder> ob = s.load(b);
        QVERIFY(ob);
        ob->product = u"Q"_s;
        QVERIFY(s.modify(*ob));
        QCOMPARE(inProduction(db, u"P"_s), 4500.0);
        QCOMPARE(inProduction(db, u"Q"_s), 1200.0);
        QCOMPARE(checked(db), QString());

        approve(t, a);
        // 300 received moves 4,500 in production to 4,200 and gives 300 of real stock; 300 of
        // 4,500 stored reads 部分.
        const ResultOf<QString> receipt = receive(t, a, 300);
        QVERIFY2(receipt, qPrintable(receipt.message()));
        QCOMPARE(inProduction(db, u"P"_s), 4200.0);
        QCOMPARE(stored(db, a), 300.0);
        QCOMPARE(storeWord(db, a), u"部分"_s);
        QCOMPARE(db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s).toDouble(), 300.0);
        QCOMPARE(checked(db), QString());

        // Reversal comes before deletion; deleting A takes its remaining 4,200 out of production,
        // while Q keeps B's 1,200.
        QVERIFY(s.reverse(a));
        QVERIFY(s.remove(a));
        QCOMPARE(inProduction(db, u"P"_s), 0.0);
        QCOMPARE(inProduction(db, u"Q"_s), 1200.0);
        QCOMPARE(checked(db), QString());
    }

    // C (outsourced) 100 received 70 + 50 → −20 and 入库状态 全部; reversed
    // and deleted → 0.
    void receivingMoreThanOrderedGoesNegative() {
        TestDb t;
        Database& db = t.db();
        seedOrderPlant(db);
        ProductionOrderService s(t.ctx());
        const QString c = must(s.create(plantOrder(u"P"_s, 100, true, t.ctx().today())));
        QVERIFY(!c.isEmpty());
        QCOMPARE(inProduction(db, u"P"_s), 100.0);

        // The receipt is filled from the order: the processor, the product at
        // its reference price with the order's outsourcing price, what is still to come.
        const ResultOf<GoodsReceipt> filled = GoodsReceiptService(t.ctx()).fromSource(outsourcedType(), c);
        QVERIFY2(filled, qPrintable(filled.message()));
        QCOMPARE(filled.value().partyCode, kProcessor);
        QCOMPARE(filled.value().partyName, kProcessorName);
        QCOMPARE(filled.value().lines.size(), 1);
        const ReceiptLine& l = filled.value().lines[0];
        QCOMPARE(l.material, u"P"_s);
        QCOMPARE(l.quantity, 100.0);
        // The prices come from the seeded plant, not from the order quantity.
        QCOMPARE(l.price, 0.38);
        QCOMPARE(l.feePrice, 0.0425);
        QCOMPARE(l.warehouse, u"1801"_s);
        QCOMPARE(l.remark, u"69P"_s);

        // The receipt's picker offers the order until it is wholly received.
        const auto offered = [&] {
            QStringList numbers;
            // The first column of each source row is the order number.
            for (const QVariantList& row : GoodsReceiptService(t.ctx()).sources(outsourcedType(), {}).rows)
                numbers << row.value(0).toString();
            return numbers;
        };
        QCOMPARE(offered(), QStringList{c});
        QVERIFY(receive(t, c, 70));
        QCOMPARE(storeWord(db, c), u"部分"_s);
        QCOMPARE(offered(), QStringList{c});
        // The next fill proposes what is still to come: 100 − 70 = 30.
        QCOMPARE(GoodsReceiptService(t.ctx()).fromSource(outsourcedType(), c).value().lines[0].quantity, 30.0);
        // 50 is more than the 30 left and is accepted: 100 − 120 = −20 in production.
        QVERIFY(receive(t, c, 50));
        QCOMPARE(inProduction(db, u"P"_s), -20.0);
        QCOMPARE(stored(db, c), 120.0);
        QCOMPARE(storeWord(db, c), u"全部"_s);
        // Once wholly received, the order is no longer offered.
        QCOMPARE(offered(), QStringList());
        QCOMPARE(checked(db), QString());

        QVERIFY(s.reverse(c));
        QVERIFY(s.remove(c));
        QCOMPARE(inProduction(db, u"P"_s), 0.0);
        QCOMPARE(checked(db), QString());
    }

    // A receipt is refused, with nothing written, for an order that cannot
    // take it; free text in 对应单号 is a receipt by hand that leaves every
    // order as it was.
    void receiptsTheOrderRefuses_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("awaiting approval") << u"waiting"_s << u"该生产单没有被审批通过, 不能委外入库!"_s;
        QTest::newRow("not outsourced") << u"inhouse"_s << u"该生产单不是委外生产单, 不能委外入库!"_s;
        QTest::newRow("finished") << u"finished"_s << u"该生产单已经完成, 不能再入库!"_s;
        QTest::newRow("gone since it was chosen") << u"deleted"_s << u"系统中没有您所选择的委外生产单信息!"_s;
        QTest::newRow("by hand") << u"by hand"_s << QString();
    }
    void receiptsTheOrderRefuses() {
        QFETCH(QString, state);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        seedOrderPlant(db);
        // Approval is required only in the waiting case, so the orders of the other cases are
        // approved when entered.
        setOrderApproval(db, state == u"waiting"_s);
        ProductionOrderService s(t.ctx());
        // Outsourced in every case except inhouse.
        const QString o = must(s.create(plantOrder(u"P"_s, 100, state != u"inhouse"_s, t.ctx().today())));
        QVERIFY(!o.isEmpty());
        GoodsReceiptService receipts(t.ctx());
        GoodsReceipt r;
        r.typeCode = u"103"_s;
        r.refNo = o;
        r.partyCode = kProcessor;
        r.partyName = kProcessorName;
        r.lines = {receipts.materialLine(u"P"_s).value()};
        r.lines[0].quantity = 40;
        r.lines[0].feePrice = 0.05;
        if (state == u"finished"_s) QVERIFY(s.forceComplete(o));
        // The header is deleted after the receipt names it, as if the order went between choosing
        // and saving.
        if (state == u"deleted"_s) db.exec(u"DELETE FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {o});
        // Free text that names no order.
        if (state == u"by hand"_s) r.refNo = u"委外-手工-7"_s;
        const int receiptsBefore = db.scalar(u"SELECT COUNT(*) FROM Lib_入库单主表"_s).toInt();

        const ResultOf<QString> saved = receipts.save(r);
        // A receipt by hand saves but leaves the order as it was: nothing stored against it, 100
        // still in production.
        if (message.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.message()));
            QCOMPARE(stored(db, o), 0.0);
            QCOMPARE(inProduction(db, u"P"_s), 100.0);
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(saved.message(), message);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Lib_入库单主表"_s).toInt(), receiptsBefore);
        // No stock of P was written either.
        QCOMPARE(db.scalar(u"SELECT COALESCE(SUM(实有库存), 0) FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s).toDouble(), 0.0);
    }
};

TARVIK_TEST_MAIN(TestOrderStock)
#include "tst_order_stock.moc"
