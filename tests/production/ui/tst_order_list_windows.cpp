/*
 * Drives the production order list windows against a fresh TestDb in each slot: scheduling, the
 * review list and its reversal mode, the order picker as a receipt and a progress caller use it,
 * and the order query with forced completion. Each slot seeds base data and orders through seed
 * and addOrders, then opens its window through a Host that registers the production windows. It
 * acts through clicks, typed cells and double-clicks, then checks grid columns, the prompts TestDb
 * records and the stored rows. Queued confirm answers steer the dialogs, and a window opened from
 * another is found again through the host's pickers or by its caption.
 */
#include "basic/ui/BasicUiTest.h"
#include "core/Dates.h"
#include "production/ui/OrderListWindows.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/ui/ReceiptWindows.h"
#include "support/GridInput.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QToolButton>

namespace tarvik {
// Declared here so Host can fill its registry; Host's constructor is the only caller in this file.
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Registers the production windows, so that host.open and host.picker can find forms such as
// Pro_AnpaiProductNoteForm by name.
struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerProductionWindows(registry()); }
};

// Aggregate fields in brace order: number, passed, finished, outsourced, product, quantity, organ.
// So {no, 1, 0, 1} is a passed, open, outsourced order, and {no, 0} is one awaiting review.
struct Order {
    QString number;
    int passed = 1, finished = 0, outsourced = 0;
    QString product = u"BAG1"_s;
    double quantity = 12000;
    QString organ = u"18"_s;
};

// Every order gets a date two days before the context's today and a delivery twelve days after it,
// client KH001, order KO-88 and 排产标志 0. passed fills both 审批标志 and 通过标志, so passed = 0 leaves an
// order neither reviewed nor passed.
void addOrders(TestDb& t, const QList<Order>& orders) {
    const QDate today = t.ctx().today();
    for (const Order& o : orders)
        t.db().exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 交货日期, 订单编号, 客户编号, 物料编号, 订单数量, "
                    u"已送数量, 入库数量, 审批标志, 通过标志, 完成标志, 委外标志, 排产标志, 入库状态, 特别要求, 制单员) "
                    u"VALUES (?, ?, ?, ?, 'KO-88', 'KH001', ?, ?, 0, 0, ?, ?, ?, ?, 0, '没有', '印刷对色', '张三')"_s,
                    {o.number, o.organ, dayStart(today.addDays(-2)), dayStart(today.addDays(12)), o.product, o.quantity,
                     o.passed, o.passed, o.finished, o.outsourced});
}

// The client, three products, teams and machines, and the orders.
void seed(TestDb& t, const QList<Order>& orders) {
    // All base rows belong to organisation 18, the organisation of the default orders.
    Database& db = t.db();
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '华南食品', '18')"_s);
    // BAG2's description 八边封咖啡袋 is what the picker search for 咖啡 finds.
    for (const auto& [no, name, size] : {std::tuple{u"BAG1"_s, u"三边封自立袋"_s, u"200*300"_s},
                                         std::tuple{u"BAG2"_s, u"八边封咖啡袋"_s, u"120*380"_s},
                                         std::tuple{u"FILM1"_s, u"BOPP印刷卷膜"_s, u"0.03*520"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 机构编号) VALUES (?, ?, ?, '个', '18')"_s,
                {no, name, size});
    // The two categories feed the dictionary pickers opened from the 生产班组 and 生产机台 cells.
    for (const auto& [category, names] : {std::pair{u"员工班别设置"_s, QStringList{u"白班"_s, u"夜班"_s}},
                                          std::pair{u"生产机台设置"_s, QStringList{u"8色凹印机"_s, u"干式复合机"_s}}})
        for (const QString& n : names)
            db.exec(u"INSERT INTO Bas_数据字典表 (机构编号, 项目, 名称) VALUES ('18', ?, ?)"_s, {category, n});
    // Orders come last because they refer to KH001 and the product codes inserted above.
    addOrders(t, orders);
}

int rowOf(DataGrid* grid, const QString& number) { return grid->model()->findRow(u"生产单号"_s, number); }

// Picks a value of the open dictionary picker by a double-click on it.
void pickFromDictionary(Host& host, const QString& name) {
    // The double-click in the grid opened this picker; it is looked up by form name in the host.
    PickerWindow* p = host.picker(u"Pub_ListDataDictForm"_s);
    QVERIFY(p);
    const int row = p->grid()->model()->findRow(u"名称"_s, name);
    QVERIFY(row >= 0);
    // The double-click chooses the row, which writes the name into the grid cell that opened the
    // picker, as scheduling's checks of 生产班组 and 生产机台 show.
    doubleClickCell(p->grid(), row, u"名称"_s);
}

// A window another window opened under `caption` (the review takes its list's caption).
FunctionWindow* openedUnder(const QString& caption, const QWidget* besides) {
    // All widgets are scanned, not only top-levels. The opener is skipped because it carries the
    // same caption, and hidden windows do not count.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<FunctionWindow*>(w); f && f != besides && f->isVisible() && f->windowTitle() == caption)
            return f;
    return nullptr;
}

} // namespace

// Each slot builds its own TestDb and Host, so nothing carries over from one slot to the next.
class TestOrderListWindows : public QObject {
    Q_OBJECT
private slots:
    // 生产单排产: numbers typed, team and machine picked by a double-click,
    // 保存 names the row without a number; 已排产 lists what was stored.
    void scheduling() {
        TestDb t;
        // Order 004 is outsourced and 005 is awaiting review, so only the first three may appear
        // in the schedule list.
        seed(t, {{u"18PN20261211001"_s},
                 {u"18PN20261211002"_s, 1, 0, 0, u"BAG2"_s, 30000},
                 {u"18PN20261211003"_s, 1, 0, 0, u"FILM1"_s, 2400},
                 {u"18PN20261211004"_s, 1, 0, 1},  // outsourced: not scheduled here
                 {u"18PN20261211005"_s, 0}});      // awaiting review
        Host host(t.ctx());
        auto* w = host.open<ScheduleWindow>(u"Pro_AnpaiProductNoteForm"_s, u"生产单排产"_s);
        QVERIFY(w);
        DataGrid* grid = w->result();
        QCOMPARE(column(grid, u"生产单号"_s),
                 (QStringList{u"18PN20261211001"_s, u"18PN20261211002"_s, u"18PN20261211003"_s}));
        // A new schedule row starts dated the context's today.
        QCOMPARE(grid->model()->value(0, u"排产日期"_s).toDate(), t.ctx().today());

        typeIntoCell(grid, 0, u"排产编号"_s, u"PC-01"_s);
        doubleClickCell(grid, 0, u"生产班组"_s);
        pickFromDictionary(host, u"白班"_s);
        // The picker took the focus, so the schedule window is made active again before the next
        // cell is double-clicked.
        QVERIFY(activate(w));
        doubleClickCell(grid, 0, u"生产机台"_s);
        pickFromDictionary(host, u"8色凹印机"_s);
        QVERIFY(activate(w));
        typeIntoCell(grid, 0, u"备注"_s, u"rush"_s);
        typeIntoCell(grid, 1, u"排产编号"_s, u"PC-02"_s);
        typeIntoCell(grid, 2, u"备注"_s, u"plate"_s); // no number: not stored
        QCOMPARE(grid->model()->value(0, u"生产班组"_s).toString(), u"白班"_s);
        QCOMPARE(grid->model()->value(0, u"生产机台"_s).toString(), u"8色凹印机"_s);
        // A screenshot is taken only when TARVIK_SHOTS_DIR is set; the resize and processEvents
        // make the grab show the whole laid-out grid.
        if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            w->resize(1440, 420);
            QCoreApplication::processEvents();
            w->grab().save(dir + u"/order-schedule.png"_s);
        }

        click(w, u"保存"_s);
        // The success prompt also names the rows it skipped, so it must mention 003, the row that
        // got a 备注 but no 排产编号.
        QVERIFY2(t.prompts().last().startsWith(u"您所输入的排产信息已经保存成功!"_s), qPrintable(t.prompts().last()));
        QVERIFY(t.prompts().last().contains(u"18PN20261211003"_s));
        // The column is spliced in with arg because an identifier cannot be a bound parameter;
        // only the order number is bound.
        const auto stored = [&](const QString& no, const QString& col) {
            return t.db().scalar(u"SELECT %1 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s.arg(col), {no}).toString();
        };
        QCOMPARE(stored(u"18PN20261211001"_s, u"排产编号"_s), u"PC-01"_s);
        QCOMPARE(stored(u"18PN20261211001"_s, u"生产班组"_s), u"白班"_s);
        // The grid's 生产机台 column is stored in the 机台 column.
        QCOMPARE(stored(u"18PN20261211001"_s, u"机台"_s), u"8色凹印机"_s);
        QCOMPARE(stored(u"18PN20261211001"_s, u"备注"_s), u"rush"_s);
        QCOMPARE(stored(u"18PN20261211002"_s, u"排产编号"_s), u"PC-02"_s);
        // A row without a schedule number stays unscheduled, and its typed remark is dropped with
        // it.
        QCOMPARE(stored(u"18PN20261211003"_s, u"排产标志"_s), u"0"_s);
        QCOMPARE(stored(u"18PN20261211003"_s, u"备注"_s), QString());

        // The Scheduled filter with 查询 lists just the two rows the save stored, 001 and 002.
        QTest::mouseClick(w->showChoice(ScheduleFilter::Show::Scheduled), Qt::LeftButton);
        click(w, u"查询"_s);
        QCOMPARE(column(grid, u"排产编号"_s), (QStringList{u"PC-01"_s, u"PC-02"_s}));
        QTest::mouseClick(w->showChoice(ScheduleFilter::Show::Unscheduled), Qt::LeftButton);
        // Return in the criteria box runs the query, so no 查询 click is needed here.
        QTest::keyClicks(w->criteria()->textEdit(), u"zz"_s); // no product of that name
        QTest::keyClick(w->criteria()->textEdit(), Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 0);
        // With an empty grid, both a double-click and 保存 answer with a prompt instead of acting.
        doubleClickEmptyArea(grid);
        QCOMPARE(t.prompts().last(), u"没有可以查看详细信息的记录!"_s);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"没有排产的信息, 无需进行保存!"_s);
    }

    // 生产单审批: an empty list says so; a double-click on an order opens its
    // review under the list's caption.
    void approvalListOpensTheReview() {
        TestDb t;
        // No orders at first, so the window opens on an empty list.
        seed(t, {});
        Host host(t.ctx());
        auto* w = host.open<OrderReviewListWindow>(u"Pro_ListProductNoteCheckForm"_s, u"生产单审批"_s);
        QVERIFY(w);
        click(w, u"审批"_s);
        QCOMPARE(t.prompts().last(), u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        // These orders are added after the window opened, so they appear only after 查询. Only 001,
        // with passed = 0, is awaiting review.
        addOrders(t, {{u"18PN20261211001"_s, 0}, {u"18PN20261211002"_s, 1}});
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"生产单号"_s), QStringList{u"18PN20261211001"_s});
        doubleClickCell(w->result(), 0, u"产品名称"_s);
        // The opener is excluded because the review takes the list's caption, 生产单审批.
        QVERIFY2(openedUnder(u"生产单审批"_s, w), "the review window did not open");
    }

    // 生产单反审 (the same window by caption): 审批 is not offered; 反审 asks,
    // sends the order back and lists again.
    void reversalByCaption() {
        TestDb t;
        // 001 is reviewed and passed, 002 is not; the reversal list offers only the reviewed one.
        seed(t, {{u"18PN20261211001"_s, 1}, {u"18PN20261211002"_s, 0}});
        Host host(t.ctx());
        auto* w = host.open<OrderReviewListWindow>(u"Pro_ListProductNoteCheckForm"_s, u"生产单反审"_s);
        QVERIFY(w);
        // The mode follows from the caption alone; the form name is the same one approval uses.
        QCOMPARE(w->mode(), OrderReviewListWindow::Mode::Reversal);
        QVERIFY(!w->button(u"审批"_s)->isVisible());
        QCOMPARE(column(w->result(), u"生产单号"_s), QStringList{u"18PN20261211001"_s});
        // The first confirmation is answered no, so the order stays listed. With the queue then
        // empty, the second one goes through, as the completion prompt and the empty list show.
        t.prompts().confirmAnswers.enqueue(false);
        click(w, u"反审"_s);
        QCOMPARE(t.prompts().last(), u"真的要对选中的生产单进行反审批吗？"_s);
        QCOMPARE(w->result()->model()->rowCount(), 1);
        click(w, u"反审"_s);
        QCOMPARE(t.prompts().last(), u"生产单反审完成!"_s);
        QCOMPARE(w->result()->model()->rowCount(), 0);
    }

    // The order picker: a 委外入库 receipt picks among the open outsourced
    // orders, its "全部生产订单" hidden, and is filled from the one chosen;
    // progress entry may tick the box, and still sees only its
    // organisation's orders; the search and the empty choice.
    void picker() {
        TestDb t;
        // 001 is open and not outsourced, 002 is outsourced (BAG2, 5000), 003 is finished, and
        // 19PN… is outsourced but belongs to organisation 19.
        seed(t, {{u"18PN20261211001"_s},
                 {u"18PN20261211002"_s, 1, 0, 1, u"BAG2"_s, 5000},
                 {u"18PN20261211003"_s, 1, 1},
                 {u"19PN20261211001"_s, 1, 0, 1, u"BAG2"_s, 10, u"19"_s}});
        t.db().exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '东莞彩印加工厂', '18')"_s);
        // Both outsourced orders get processor P01 in 部门编号; the receipt later fills 交库单位 from it.
        t.db().exec(u"UPDATE Pro_生产单主表 SET 部门编号 = 'P01' WHERE 委外标志 = 1"_s);
        Host host(t.ctx());
        // The receipt window is built directly, but setHost lets the pickers it opens register
        // with the host, where host.picker finds them.
        ReceiptWindow receipt(t.ctx(), ReceiptWindow::Mode::Entry);
        receipt.setWindowTitle(GoodsReceiptService::entryFunction());
        receipt.setHost(&host);
        QVERIFY(activate(&receipt));
        // Ctrl+N starts a new receipt, so that the type box and 对应单号 can be edited.
        QTest::keyClick(&receipt, Qt::Key_N, Qt::ControlModifier);
        auto* type = receipt.findChild<QComboBox*>(u"入库类型"_s);
        // Keying 委 into the combo box selects the first type starting with it.
        QTest::sendKeyEvent(QTest::Click, type, Qt::Key_unknown, u"委"_s, {});
        QCOMPARE(type->currentText(), u"委外入库"_s);
        QTest::mouseDClick(receipt.findChild<QLineEdit*>(u"对应单号"_s), Qt::LeftButton);
        auto* p = qobject_cast<OrderPicker*>(host.picker(u"Pro_ListProductNoteForm"_s));
        QVERIFY(p);
        QVERIFY(!p->allBox()->isVisible());
        // Only 002 qualifies: 001 is not outsourced, 003 is finished, and the 19PN order belongs
        // to another organisation.
        QCOMPARE(column(p->grid(), u"生产单号"_s), QStringList{u"18PN20261211002"_s});
        // Choosing fills the receipt's order number, its 交库单位 from 部门编号, and a detail row for the
        // order's product.
        doubleClickCell(p->grid(), 0, u"产品名称"_s);
        QCOMPARE(receipt.findChild<QLineEdit*>(u"对应单号"_s)->text(), u"18PN20261211002"_s);
        QCOMPARE(receipt.findChild<LookupEdit*>(u"交库单位"_s)->idStr(), u"P01"_s);
        QCOMPARE(column(receipt.detail(), u"物料编号"_s), QStringList{u"BAG2"_s});

        QString chosen;
        // The callback records the chosen number and reports success, so the picker's choice can
        // be checked without a real progress window.
        const auto take = [&chosen](const RowModel& rows, int row) {
            chosen = rows.value(row, u"生产单号"_s).toString();
            return Result::ok();
        };
        // A Caller with the 生产进度录入 caption opens the same order picker; unlike the receipt, it
        // gets the 全部生产订单 box.
        Caller progress(t.ctx(), u"生产进度录入"_s);
        progress.setHost(&host);
        QVERIFY(activate(&progress));
        progress.openPicker(u"Pro_ListProductNoteForm"_s, u"生产进度录入"_s, take);
        p = qobject_cast<OrderPicker*>(host.picker(u"Pro_ListProductNoteForm"_s));
        QVERIFY(p);
        QVERIFY(p->allBox()->isVisible());
        // Without the box ticked, only unfinished orders of organisation 18 are listed, outsourced
        // or not.
        QCOMPARE(column(p->grid(), u"生产单号"_s), (QStringList{u"18PN20261211001"_s, u"18PN20261211002"_s}));
        // Ticking adds the finished 003; the organisation 19 order stays out.
        QTest::mouseClick(p->allBox(), Qt::LeftButton);
        QCOMPARE(column(p->grid(), u"生产单号"_s),
                 (QStringList{u"18PN20261211001"_s, u"18PN20261211002"_s, u"18PN20261211003"_s}));
        // Chinese text arrives as the input method sends it.
        QTest::sendKeyEvent(QTest::Click, p->searchBox(), Qt::Key_unknown, u"纸盒"_s, {});
        // No product matches 纸盒, so the grid empties and 选择 has nothing to take.
        QTest::keyClick(p->searchBox(), Qt::Key_Return);
        QTest::mouseClick(p->chooseButton(), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"没有可供选择的数据，请先查询或设置好数据再进行选择！"_s);
        p->searchBox()->clear();
        QTest::sendKeyEvent(QTest::Click, p->searchBox(), Qt::Key_unknown, u"咖啡"_s, {});
        QTest::keyClick(p->searchBox(), Qt::Key_Return);
        // 咖啡 matches BAG2's description, so only order 002 remains.
        QCOMPARE(column(p->grid(), u"生产单号"_s), QStringList{u"18PN20261211002"_s});
        QTest::mouseClick(p->chooseButton(), Qt::LeftButton);
        QCOMPARE(chosen, u"18PN20261211002"_s);
    }

    // 生产订单查询: the finished boxes exclude each other; 强制完成 asks for
    // the right 删除, confirms and finishes an approved order.
    void queryAndForceComplete() {
        TestDb t;
        // 001 is passed and open, 002 is finished, and 003 is awaiting review.
        seed(t, {{u"18PN20261211001"_s}, {u"18PN20261211002"_s, 1, 1}, {u"18PN20261211003"_s, 0}});
        Host host(t.ctx());
        auto* w = host.open<OrderFindWindow>(u"Pro_FindProductNote2Form"_s, u"生产订单查询"_s);
        QVERIFY(w);
        // The window queries on opening; before any box is ticked, all three orders are listed.
        QCOMPARE(w->result()->model()->rowCount(), 3);
        QTest::mouseClick(w->openBox(), Qt::LeftButton);
        // Ticking the finished box clears the open box, as the next check proves.
        QTest::mouseClick(w->finishedBox(), Qt::LeftButton);
        QVERIFY(!w->openBox()->isChecked());
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"生产单号"_s), QStringList{u"18PN20261211002"_s});
        // Ticking the open box in turn clears the finished box, so this query lists the two
        // unfinished orders.
        QTest::mouseClick(w->openBox(), Qt::LeftButton);
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"生产单号"_s), (QStringList{u"18PN20261211001"_s, u"18PN20261211003"_s}));

        clickCell(w->result(), 1, u"生产单号"_s); // awaiting review: refused
        click(w, u"强制完成"_s);
        QCOMPARE(t.prompts().last(), u"该生产单没有被审批通过, 不能强制完成该生产订单!"_s);
        clickCell(w->result(), 0, u"生产单号"_s);
        // No answer is queued, so the confirmation passes and the order is finished.
        click(w, u"强制完成"_s);
        QCOMPARE(t.prompts().last(), u"真的要强制完成选中的生产订单吗？"_s);
        QCOMPARE(t.db().scalar(u"SELECT 完成标志 FROM Pro_生产单主表 WHERE 生产单号 = '18PN20261211001'"_s).toInt(), 1);
        // After forced completion the list is queried again under the open filter, so 001 drops
        // out.
        QCOMPARE(column(w->result(), u"生产单号"_s), QStringList{u"18PN20261211003"_s});
    }
};

TARVIK_TEST_MAIN(TestOrderListWindows)
#include "tst_order_list_windows.moc"
