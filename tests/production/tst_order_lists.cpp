/*
 * Checks which production orders each list of ProductionOrderService offers, how a search
 * criterion matches its text, how the pickers narrow by client and search text, and how saving a
 * schedule writes, skips or refuses rows. Each test starts from a fresh TestDb and seeds clients
 * and the product through seedMasters. It then inserts order headers straight into Pro_生产单主表
 * through addOrder, whose flags set each order's state. The service's answers are reduced by
 * numbers() to order numbers, and the test compares them. 单据日期 is counted back from today, so a
 * filter of today − 10 .. today takes the default orders and leaves out one dated 30 days back.
 */
#include "core/Database.h"
#include "core/Dates.h"
#include "production/ProductionOrders.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// An order header as the lists read it; the flags give its state.
struct Order {
    QString number;
    // Written to 审批标志, 通过标志, 完成标志, 委外标志 and 排产标志 in this order; all zero is an order awaiting
    // review.
    int reviewed = 0, passed = 0, finished = 0, outsourced = 0, scheduled = 0;
    int daysAgo = 1;              // 单据日期 = today − daysAgo
    // Orders given "19" belong to the second organisation and are expected in no list of these
    // tests.
    QString organ = u"18"_s;
    QString clientOrder = u"KO-1"_s; // 订单编号
    QString client = u"KH001"_s;
    QString stored = u"没有"_s;   // 入库状态
    // Stored as 订单数量 and 已送数量.
    double ordered = 100, delivered = 0;
    // Left invalid, 排产日期 is stored as NULL.
    QDate scheduledOn;            // 排产日期
};

// The delivery date is always today + 20, the product always BAG1 and 入库数量 always 0. An invalid
// scheduledOn binds a null QVariant of QDateTime type, so the column gets NULL rather than a date.
void addOrder(TestDb& t, const Order& o) {
    const QDate today = t.ctx().today();
    t.db().exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 交货日期, 订单编号, 客户编号, 物料编号, 订单数量, "
                u"已送数量, 入库数量, 审批标志, 通过标志, 完成标志, 委外标志, 排产标志, 排产日期, 入库状态, 制单员) "
                u"VALUES (?, ?, ?, ?, ?, ?, 'BAG1', ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, '张三')"_s,
                {o.number, o.organ, dayStart(today.addDays(-o.daysAgo)), dayStart(today.addDays(20)), o.clientOrder,
                 o.client, o.ordered, o.delivered, o.reviewed, o.passed, o.finished, o.outsourced, o.scheduled,
                 o.scheduledOn.isValid() ? QVariant(dayStart(o.scheduledOn)) : QVariant(QMetaType::fromType<QDateTime>()), o.stored});
}

// KH001 exists under both "18" and "19" with different names, so the same client number stands in
// two organisations.
void seedMasters(TestDb& t) {
    t.db().exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '华南食品', '18')"_s);
    // The doubled quote stores one quote, so the name reads O'Neil 100% 食品_厂, giving the criterion
    // tests a quote, a % and an _ to find.
    t.db().exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH002', 'O''Neil 100% 食品_厂', '18')"_s);
    t.db().exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '华北食品', '19')"_s);
    t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 机构编号) "
                u"VALUES ('BAG1', '三边封自立袋', '200*300', '个', '18')"_s);
}

// One order per state, and one of another organisation in every state that
// would otherwise be listed.
void seedStates(TestDb& t) {
    seedMasters(t);
    addOrder(t, {.number = u"W"_s});                                             // awaiting review
    addOrder(t, {.number = u"R"_s, .reviewed = 1});                             // rejected
    addOrder(t, {.number = u"A"_s, .reviewed = 1, .passed = 1});                // approved, unscheduled
    addOrder(t, {.number = u"S"_s, .reviewed = 1, .passed = 1, .scheduled = 1, // scheduled two days ago
                 .scheduledOn = t.ctx().today().addDays(-2)});
    addOrder(t, {.number = u"O"_s, .reviewed = 1, .passed = 1, .outsourced = 1}); // outsourced
    addOrder(t, {.number = u"F"_s, .reviewed = 1, .passed = 1, .finished = 1});  // finished
    // D is approved but dated 30 days back. Lists filtered by date leave it out, while the
    // schedule's opening list and the pickers, which take no dates, offer it.
    addOrder(t, {.number = u"D"_s, .reviewed = 1, .passed = 1, .daysAgo = 30});  // approved, before the dates
    // XW waits for review, XA is approved, and XO is approved and outsourced. The comparisons give
    // 0 or 1 for the int flags.
    for (const QString& no : {u"XW"_s, u"XA"_s, u"XO"_s})
        addOrder(t, {.number = no, .reviewed = no != u"XW"_s, .passed = no != u"XW"_s, .outsourced = no == u"XO"_s,
                     .organ = u"19"_s});
}

// Reads 生产单号 from every row in the order the service returned them.
QStringList numbers(const DataSet& rows) {
    QStringList out;
    const int c = rows.columnIndex(u"生产单号"_s);
    for (int r = 0; r < rows.rows.size(); ++r) out << rows.value(r, c).toString();
    return out;
}

QStringList numbers(const QList<ScheduleRow>& rows) {
    QStringList out;
    for (const ScheduleRow& r : rows) out << r.number;
    return out;
}

// Matches 操作内容 exactly, so it counts the log lines written for one order.
int logLines(TestDb& t, const QString& text) {
    return t.db().scalar(u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {text}).toInt();
}

} // namespace

class TestOrderLists : public QObject {
    Q_OBJECT
private slots:
    // Which orders each list offers, by state; dates today − 10 .. today.
    void listsOfferByState_data() {
        // Each row names a list and the order numbers it must offer, sorted.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("offered");
        // At opening only W is offered; a query also brings back R, so a rejected order can be
        // reviewed again.
        QTest::newRow("审批 at opening") << u"approvalStart"_s << QStringList{u"W"_s};
        QTest::newRow("审批 查询: rejected again") << u"approvalQuery"_s << QStringList{u"R"_s, u"W"_s};
        // Approved and unfinished within the dates: F is finished, and D lies before the window.
        QTest::newRow("反审") << u"reversal"_s << QStringList{u"A"_s, u"O"_s, u"S"_s};
        QTest::newRow("修改/删除") << u"edit"_s << QStringList{u"R"_s, u"W"_s};
        QTest::newRow("生产单查询") << u"find"_s << QStringList{u"A"_s, u"F"_s, u"O"_s, u"S"_s};
        QTest::newRow("生产单查询 未完成") << u"findOpen"_s << QStringList{u"A"_s, u"O"_s, u"S"_s};
        QTest::newRow("生产单查询 已完成") << u"findFinished"_s << QStringList{u"F"_s};
        // Every state of organisation 18 within the dates; D is still left out by its date.
        QTest::newRow("生产订单查询: any approval") << u"query"_s
                                              << QStringList{u"A"_s, u"F"_s, u"O"_s, u"R"_s, u"S"_s, u"W"_s};
        // A and D: approved, unscheduled, not outsourced, not finished, whatever their date; O is
        // outsourced and S already scheduled.
        QTest::newRow("排产 at opening: no dates") << u"scheduleStart"_s << QStringList{u"A"_s, u"D"_s};
        QTest::newRow("排产 未排产") << u"scheduleOpen"_s << QStringList{u"A"_s};
        QTest::newRow("排产 已排产 on 排产日期") << u"scheduleDone"_s << QStringList{u"S"_s};
        QTest::newRow("排产 全部") << u"scheduleAll"_s << QStringList{u"A"_s, u"S"_s};
        QTest::newRow("picker for 委外入库") << u"pickReceipt"_s << QStringList{u"O"_s};
        QTest::newRow("picker for progress") << u"pickProgress"_s << QStringList{u"A"_s, u"D"_s, u"O"_s, u"S"_s};
        // With the last argument true, every order of organisation 18 is offered whatever its
        // state, while XW, XA and XO stay out.
        QTest::newRow("picker 全部生产订单: the organisation's only")
            << u"pickAll"_s << QStringList{u"A"_s, u"D"_s, u"F"_s, u"O"_s, u"R"_s, u"S"_s, u"W"_s};
    }
    void listsOfferByState() {
        QFETCH(QString, list);
        QFETCH(QStringList, offered);
        TestDb t;
        seedStates(t);
        ProductionOrderService s(t.ctx());
        OrderFilter f;
        f.from = t.ctx().today().addDays(-10);
        f.to = t.ctx().today();
        ScheduleFilter sf;
        sf.from = f.from;
        sf.to = f.to;
        using P = ProductionOrderService::PickFor;
        QStringList got;
        // Each list name calls one service method; the find and schedule variants differ only in
        // the filter they pass.
        if (list == u"approvalStart"_s) got = numbers(s.approvalList(f, true));
        else if (list == u"approvalQuery"_s) got = numbers(s.approvalList(f, false));
        else if (list == u"reversal"_s) got = numbers(s.reversalList(f));
        else if (list == u"edit"_s) got = numbers(s.editList(f));
        else if (list == u"find"_s) got = numbers(s.findList(f));
        else if (list == u"findOpen"_s) got = numbers(s.findList({.from = f.from, .to = f.to, .done = OrderFilter::Done::Open}));
        else if (list == u"findFinished"_s)
            got = numbers(s.findList({.from = f.from, .to = f.to, .done = OrderFilter::Done::Finished}));
        else if (list == u"query"_s) got = numbers(s.queryList(f));
        else if (list == u"scheduleStart"_s) got = numbers(s.scheduleList({.start = true}));
        else if (list == u"scheduleOpen"_s) got = numbers(s.scheduleList(sf));
        else if (list == u"scheduleDone"_s) {
            sf.show = ScheduleFilter::Show::Scheduled;
            sf.from = sf.to = t.ctx().today().addDays(-2); // on the day scheduled, not the day entered
            got = numbers(s.scheduleList(sf));
        } else if (list == u"scheduleAll"_s) {
            sf.show = ScheduleFilter::Show::All;
            got = numbers(s.scheduleList(sf));
        } else if (list == u"pickReceipt"_s) got = numbers(s.pickList(P::OutsourcedReceipt, {}, {}, false));
        else if (list == u"pickProgress"_s) got = numbers(s.pickList(P::Progress, {}, {}, false));
        else if (list == u"pickAll"_s) got = numbers(s.pickList(P::OutsourcedReceipt, {}, {}, true));
        // The expected lists are alphabetical, so the service's own order is not relied on.
        got.sort();
        QCOMPARE(got, offered);
    }

    // The criterion finds its text literally: quotes, % and _ are text; a
    // column outside the fixed list adds no condition.
    void criterionIsLiteral_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Stored order numbers: P1 A%1, P2 A_1, P3 AB1, P4 O'1. Were % a wildcard, "A%" would also
        // match A_1 and AB1.
        QTest::newRow("% is a percent sign") << u"订单编号"_s << u"A%"_s << QStringList{u"P1"_s};
        // Were _ a wildcard, "A_" would also match A%1 and AB1.
        QTest::newRow("_ is an underscore") << u"订单编号"_s << u"A_"_s << QStringList{u"P2"_s};
        QTest::newRow("a quote") << u"订单编号"_s << u"'1"_s << QStringList{u"P4"_s};
        // Only P4 has KH002, whose stored name holds 100% 食品_.
        QTest::newRow("client name") << u"客户名称"_s << u"100% 食品_"_s << QStringList{u"P4"_s};
        // All four orders are BAG1, whose description 三边封自立袋 contains 自立.
        QTest::newRow("product name") << u"产品名称"_s << u"自立"_s << QStringList{u"P1"_s, u"P2"_s, u"P3"_s, u"P4"_s};
        // "zz" matches no order, so getting all four back shows that the column was dropped, not
        // applied.
        QTest::newRow("a column not offered") << u"1=1) OR (1"_s << u"zz"_s
                                              << QStringList{u"P1"_s, u"P2"_s, u"P3"_s, u"P4"_s};
    }
    void criterionIsLiteral() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestDb t;
        seedMasters(t);
        addOrder(t, {.number = u"P1"_s, .clientOrder = u"A%1"_s});
        addOrder(t, {.number = u"P2"_s, .clientOrder = u"A_1"_s});
        addOrder(t, {.number = u"P3"_s, .clientOrder = u"AB1"_s});
        addOrder(t, {.number = u"P4"_s, .clientOrder = u"O'1"_s, .client = u"KH002"_s});
        ProductionOrderService s(t.ctx());
        // The fields are column, text, from and to. All four orders await review, so editList and
        // queryList must both find the same ones.
        OrderFilter f{column, text, t.ctx().today().addDays(-10), t.ctx().today()};
        QCOMPARE(numbers(s.editList(f)), found);
        QCOMPARE(numbers(s.queryList(f)), found);
    }

    // The picker's search and the caller's client; 全部生产订单 drops the client, never the organisation.
    void pickerSearchAndClient() {
        TestDb t;
        seedStates(t);
        // K2 is approved and belongs to KH002, with an order number that holds both % and _.
        addOrder(t, {.number = u"K2"_s, .reviewed = 1, .passed = 1, .clientOrder = u"100%_X"_s, .client = u"KH002"_s});
        ProductionOrderService s(t.ctx());
        using P = ProductionOrderService::PickFor;
        QCOMPARE(numbers(s.pickList(P::OldOrder, u"KH002"_s, {}, false)), QStringList{u"K2"_s});
        // 8 = the seven orders of organisation 18 from seedStates plus K2; the three of "19" stay
        // out.
        QCOMPARE(numbers(s.pickList(P::OldOrder, u"KH002"_s, {}, true)).size(), 8);
        QCOMPARE(numbers(s.pickList(P::Any, {}, u"100%_"_s, false)), QStringList{u"K2"_s}); // 订单编号
        QCOMPARE(numbers(s.pickList(P::Any, {}, u"自立袋"_s, true)).size(), 8);               // 产品名称
        // KH001 also exists in organisation 19, yet XA of "19" is not offered.
        QVERIFY(!numbers(s.pickList(P::Delivery, u"KH001"_s, {}, true)).contains(u"XA"_s));
    }

    // 保存 of the schedule: rows with 排产编号 are written, each logged; a
    // row without one is named, not written, not logged; an order reversed
    // after the grid was read is named and left; saving again overwrites.
    void scheduleSave() {
        TestDb t;
        seedStates(t);
        // E is a third approved, unscheduled order.
        addOrder(t, {.number = u"E"_s, .reviewed = 1, .passed = 1});
        ProductionOrderService s(t.ctx());
        // Opening the schedule offers A, D and E, with no dates applied.
        QList<ScheduleRow> rows = s.scheduleList({.start = true});
        QCOMPARE(numbers(rows), (QStringList{u"A"_s, u"D"_s, u"E"_s}));
        for (const ScheduleRow& r : rows) QCOMPARE(r.scheduleDate, t.ctx().today()); // none stored: today
        rows[0].scheduleNo = u"PC-1"_s;
        rows[0].team = u"白班"_s;
        rows[0].machine = u"8色凹印机"_s;
        rows[0].remark = u"先做"_s;
        rows[1].team = u"夜班"_s;        // no 排产编号: its edits are not stored
        rows[2].scheduleNo = u"PC-2"_s;
        t.db().exec(u"UPDATE Pro_生产单主表 SET 通过标志 = 0, 审批标志 = 0 WHERE 生产单号 = 'E'"_s); // reversed meanwhile

        // The save as a whole succeeds even though rows were skipped or refused; the outcome lists
        // what became of each.
        const ResultOf<ScheduleOutcome> r = s.saveSchedule(rows);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(r.value().written, QStringList{u"A"_s});
        QCOMPARE(r.value().skipped, QStringList{u"D"_s});
        QCOMPARE(r.value().refused, QStringList{u"E"_s});
        // The column name is formatted into the SQL, so only the fixed names below are passed.
        const auto header = [&](const QString& no, const QString& column) {
            return t.db().scalar(u"SELECT %1 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s.arg(column), {no});
        };
        QCOMPARE(header(u"A"_s, u"排产编号"_s).toString(), u"PC-1"_s);
        QCOMPARE(header(u"A"_s, u"排产标志"_s).toInt(), 1);
        QCOMPARE(header(u"A"_s, u"生产班组"_s).toString(), u"白班"_s);
        QCOMPARE(header(u"A"_s, u"机台"_s).toString(), u"8色凹印机"_s);
        QCOMPARE(header(u"A"_s, u"备注"_s).toString(), u"先做"_s);
        // The row's date was the defaulted today, and that is what is stored.
        QCOMPARE(header(u"A"_s, u"排产日期"_s).toDateTime().date(), t.ctx().today());
        // D's 夜班 edit was not written, because it had no 排产编号.
        QCOMPARE(header(u"D"_s, u"排产标志"_s).toInt(), 0);
        QCOMPARE(header(u"D"_s, u"生产班组"_s).toString(), QString());
        QCOMPARE(header(u"E"_s, u"排产标志"_s).toInt(), 0);
        QCOMPARE(logLines(t, u"录入排产信息, 生产单号: A"_s), 1);
        QCOMPARE(logLines(t, u"录入排产信息, 生产单号: D"_s), 0);
        QCOMPARE(logLines(t, u"录入排产信息, 生产单号: E"_s), 0);

        // Scheduled orders again: the stored date comes back, and saving overwrites.
        ScheduleFilter again{.show = ScheduleFilter::Show::Scheduled, .from = t.ctx().today(), .to = t.ctx().today()};
        // A is found now because its stored 排产日期 is today.
        QList<ScheduleRow> scheduled = s.scheduleList(again);
        QCOMPARE(numbers(scheduled), QStringList{u"A"_s});
        scheduled[0].scheduleNo = u"PC-9"_s;
        scheduled[0].scheduleDate = t.ctx().today().addDays(3);
        QVERIFY(s.saveSchedule(scheduled));
        QCOMPARE(header(u"A"_s, u"排产编号"_s).toString(), u"PC-9"_s);
        QCOMPARE(header(u"A"_s, u"排产日期"_s).toDateTime().date(), t.ctx().today().addDays(3));
        // Saving again adds a second log line; it does not replace the first.
        QCOMPARE(logLines(t, u"录入排产信息, 生产单号: A"_s), 2);

        // An empty list is refused with a message.
        QCOMPARE(s.saveSchedule({}).message(), u"没有排产的信息, 无需进行保存!"_s);
        // A value too long for its column is refused before anything is written.
        scheduled[0].scheduleNo = QString(25, u'9');
        // 25 characters does not fit 排产编号, and the check below shows PC-9 unchanged.
        QVERIFY(!s.saveSchedule(scheduled));
        QCOMPARE(header(u"A"_s, u"排产编号"_s).toString(), u"PC-9"_s);
    }
};

TARVIK_TEST_MAIN(TestOrderLists)
#include "tst_order_lists.moc"
