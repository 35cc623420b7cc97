/*
 * Checks the rules of OrderStates that need no service. These cover the availability, requisition,
 * warehouse and delivery words, the review an order gets on entry, and the stage and allowed
 * actions of an order. A last test checks that the SQL condition of each list selects exactly what
 * its C++ rule offers. For that it inserts every combination of state flags, and orderListOffers
 * decides which numbers are expected. The rows that orderListCondition selects from the database
 * must then match.
 */
#include "production/OrderStates.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

// Lets QTest data columns hold these types.
Q_DECLARE_METATYPE(tarvik::AvailabilityAt)
Q_DECLARE_METATYPE(QList<tarvik::MaterialCover>)

namespace {

// Orders in every combination of the state columns the lists read.
QList<OrderFlags> everyState() {
    // 32 combinations of the first five OrderFlags flags, taken from bits 0–4, each with 0 or 100
    // delivered of 100 ordered: 64 orders. For example, bits = 3 sets only the first two flags.
    QList<OrderFlags> out;
    for (int bits = 0; bits < 32; ++bits)
        for (double delivered : {0.0, 100.0})
            out << OrderFlags{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16),
                              100.0, delivered};
    return out;
}

} // namespace

class TestOrderStates : public QObject {
    Q_OBJECT
private slots:
    void availabilityWord_data() {
        QTest::addColumn<QList<MaterialCover>>("rows");
        QTest::addColumn<AvailabilityAt>("at");
        QTest::addColumn<QString>("word");
        const auto entry = AvailabilityAt::Entry;
        const auto approval = AvailabilityAt::Approval;
        // Each pair reads as needed, then available, as the rows show: 4.9 available against 5
        // needed is short.
        QTest::newRow("all covered") << QList<MaterialCover>{{10, 10}, {5, 8}} << entry << u"全部"_s;
        QTest::newRow("one short") << QList<MaterialCover>{{10, 10}, {5, 4.9}} << entry << u"部分"_s;
        // Compared at three decimals: 10.0004 rounds to 10.000 and is covered, while 10.0006
        // rounds to 10.001 and is short.
        QTest::newRow("equal after rounding") << QList<MaterialCover>{{10.0004, 10}} << entry << u"全部"_s;
        QTest::newRow("short after rounding") << QList<MaterialCover>{{10.0006, 10}} << entry << u"部分"_s;
        // With no stock, or stock below zero, entry says 没有 but approval says 部分; with no rows at
        // all, entry says 没有 and approval 全部.
        QTest::newRow("no stock at entry") << QList<MaterialCover>{{10, 0}, {5, -2}} << entry << u"没有"_s;
        QTest::newRow("no stock at approval") << QList<MaterialCover>{{10, 0}, {5, 0}} << approval << u"部分"_s;
        QTest::newRow("no rows at entry") << QList<MaterialCover>{} << entry << u"没有"_s;
        QTest::newRow("no rows at approval") << QList<MaterialCover>{} << approval << u"全部"_s;
        QTest::newRow("nothing needed, no stock") << QList<MaterialCover>{{0, 0}} << entry << u"没有"_s;
        QTest::newRow("stock below 0.0005") << QList<MaterialCover>{{0, 0.0004}} << entry << u"没有"_s;
    }
    void availabilityWord() {
        QFETCH(QList<MaterialCover>, rows);
        QFETCH(AvailabilityAt, at);
        QFETCH(QString, word);
        QCOMPARE(tarvik::availabilityWord(rows, at), word);
    }

    void statusWords() {
        // A shortfall of 0.001 still counts as full, while 0.002 does not.
        QCOMPARE(requisitionWord({{10, 9.999}, {5, 5}}), u"全部"_s);
        QCOMPARE(requisitionWord({{10, 9.998}, {5, 5}}), u"部分"_s);
        QCOMPARE(warehouseWord(99.9, 100), u"部分"_s);
        QCOMPARE(warehouseWord(100, 100), u"全部"_s);
        // Several deliveries: 部分 until the one that reaches the ordered quantity.
        QCOMPARE(deliveryOutcome(40, 100).word, u"部分"_s);
        // Only a total that reaches the ordered quantity finishes the order, and more than ordered
        // still reads 全部.
        QVERIFY(!deliveryOutcome(99.999, 100).finishes);
        QVERIFY(deliveryOutcome(100, 100).finishes);
        QCOMPARE(deliveryOutcome(120, 100).word, u"全部"_s);

        // A fixed time lets reviewedAt be compared exactly.
        const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
        // Without approval required, the order is approved on entry by the system; with it, the
        // order waits with no reviewer and no time.
        const EntryReview automatic = entryReview(false, now);
        QVERIFY(automatic.reviewed && automatic.passed);
        QCOMPARE(automatic.reviewer, u"系统自动审批"_s);
        QCOMPARE(automatic.reviewedAt, now);
        const EntryReview waiting = entryReview(true, now);
        QVERIFY(!waiting.reviewed && !waiting.passed && waiting.reviewer.isEmpty() && waiting.reviewedAt.isNull());

        // Only the first two flags are set: reviewed and not passed is rejected, reviewed and
        // passed is in production.
        OrderFlags rejected{true, false};
        QCOMPARE(orderStage(rejected), OrderStage::Rejected);
        QVERIFY(canModifyOrDelete(rejected));
        QVERIFY(!canForceComplete(rejected));
        OrderFlags approved{true, true};
        QCOMPARE(orderStage(approved), OrderStage::InProduction);
        QVERIFY(!canModifyOrDelete(approved));
        QVERIFY(canForceComplete(approved));
    }

    // Each list's SQL condition selects exactly the orders its rule offers,
    // over every combination of the state columns.
    void listConditionsMatchTheirRules_data() {
        QTest::addColumn<int>("list");
        QTest::newRow("approval start") << int(OrderList::ApprovalStart);
        QTest::newRow("approval query") << int(OrderList::ApprovalQuery);
        QTest::newRow("reversal") << int(OrderList::Reversal);
        QTest::newRow("modify and delete") << int(OrderList::ModifyDelete);
        QTest::newRow("unscheduled") << int(OrderList::Unscheduled);
        QTest::newRow("scheduled") << int(OrderList::Scheduled);
        QTest::newRow("requisition") << int(OrderList::Requisition);
        QTest::newRow("progress picker") << int(OrderList::ProgressPicker);
        QTest::newRow("progress grid") << int(OrderList::ProgressGrid);
    }
    void listConditionsMatchTheirRules() {
        QFETCH(int, list);
        const auto which = OrderList(list);
        TestDb t;
        QStringList expected;
        int n = 0;
        for (const OrderFlags& o : everyState()) {
            // Numbered in insertion order and padded to three digits (64 → "064"), so ORDER BY on
            // the number gives the same order as the expected list.
            const QString no = u"18PN20261213%1"_s.arg(++n, 3, 10, QChar(u'0'));
            t.db().exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 审批标志, 通过标志, 完成标志, 委外标志, "
                        u"排产标志, 订单数量, 已送数量) VALUES (?, '18', ?, ?, ?, ?, ?, ?, ?)"_s,
                        {no, o.reviewed, o.passed, o.finished, o.outsourced, o.scheduled, o.ordered, o.delivered});
            if (orderListOffers(which, o)) expected << no;
        }
        QStringList found;
        // The list's condition is put into the SQL text, and the organisation is bound.
        Query q(t.db(), u"SELECT 生产单号 FROM Pro_生产单主表 WHERE 机构编号 = ? AND %1 ORDER BY 生产单号"_s.arg(
                            orderListCondition(which)));
        q.bind(u"18"_s).exec();
        while (q.next()) found << q.text(0);
        // An empty expected list would make an empty result pass, so at least one order must be
        // offered.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(found, expected);
    }
};

TARVIK_TEST_MAIN(TestOrderStates)
#include "tst_order_states.moc"
