// The send-to-warehouse windows as a user works them: a note entered with the
// order and department pickers and saved with its receipt, then found in
// the query and opened in the display.

#include "basic/ui/BasicUiTest.h"
#include "production/OrderTestPlant.h"
#include "production/ui/SendNoteWindows.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace tarvik {
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Number of the seeded production order. The order picker row, the entry window's lookup and the
// display of the saved note are all matched against it.
const QString kOrder = u"18PN20261201001"_s;

struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerProductionWindows(registry()); }
};

// The order plant with the packing department and an approved order of
// 3000 P, 1800 received, at 0.4567891.
void seed(TestDb& t) {
    Database& db = t.db();
    seedOrderPlant(db);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('0203', '包装车间', '18')"_s);
    // The order quantity of 3000 and the 入库数量 of 1800 are what make the entry window propose 1200
    // to send. The unit price of 0.4567891 comes back rounded in the display.
    db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 交货日期, 订单编号, 客户编号, 物料编号, 成品规格, "
            u"订单数量, 单价, 入库数量, 入库状态, 审批标志, 通过标志, 完成标志, 委外标志) "
            u"VALUES (?, '18', ?, ?, 'DF-2026-118', ?, 'P', '180*260', 3000, 0.4567891, 1800, '部分', 1, 1, 0, 0)"_s,
            {kOrder, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 20), QTime(0, 0)),
             kOrderClient});
}

// The entry and the display are the same window class, so the display is told apart by having no
// 保存 button. Returns null when no such window is visible.
SendNoteWindow* openDisplay() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SendNoteWindow*>(w); s && s->isVisible() && s->button(u"保存"_s) == nullptr)
            return s;
    return nullptr;
}

} // namespace

class TestSendNoteWindows : public QObject {
    Q_OBJECT
private slots:
    // Walks the entry window from its refusals through a full save, then reads back the four
    // tables that the save writes.
    void enteringANote() {
        TestDb t;
        seed(t);
        Host host(t.ctx());
        auto* w = host.open<SendNoteWindow>(u"Pro_EnterSendLibForm"_s, u"生产送库录入"_s);
        QVERIFY(w);
        // Saving before 新建 only prompts. t.prompts() records each message a window would show, so
        // the last one is compared.
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您没有新建送库单, 无需进行保存操作!"_s);

        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w->isNew());
        // Being the first note in a fresh TestDb, it gets sequence 001. queryAndDisplay expects
        // the same number for the same reason.
        QCOMPARE(w->documentNo(), u"18SL20261213001"_s);
        QCOMPARE(w->findChild<QLineEdit*>(u"送库人"_s)->text(), t.ctx().operatorName());
        QVERIFY(w->receiveNowBox()->isChecked());
        // A second 新建 while a note is still unsaved is refused rather than discarding the open
        // note.
        click(w, u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一份送货单,还没有保存, 请先进行保存再进行新建!"_s);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"没有可以送库在物料, 不能这样保存!"_s);

        // The order from the order list fills the client, the remark and the line.
        auto* order = w->findChild<LookupEdit*>(u"生产单号"_s);
        // Double-clicking the lookup opens the order list as a picker. Double-clicking the order's
        // row sends it back to the entry window.
        QTest::mouseDClick(order, Qt::LeftButton);
        PickerWindow* orders = host.picker(u"Pro_ListProductNoteForm"_s);
        QVERIFY(orders);
        doubleClickCell(orders->grid(), orders->grid()->model()->findRow(u"生产单号"_s, kOrder), u"生产单号"_s);
        QCOMPARE(order->text(), kOrder);
        QCOMPARE(w->findChild<QLineEdit*>(u"客户名称"_s)->text(), u"东方食品有限公司"_s);
        QCOMPARE(w->findChild<QLineEdit*>(u"备注"_s)->text(), u"DF-2026-118"_s);
        RowModel* lines = w->detail()->model();
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, u"物料名称"_s).toString(), u"茶叶自立袋"_s);
        QCOMPARE(lines->value(0, u"订单数量"_s).toDouble(), 3000.0);
        QCOMPARE(lines->value(0, u"已送数量"_s).toDouble(), 1800.0);
        // 1200 is the 3000 ordered minus the 1800 already received, proposed as the quantity to
        // send.
        QCOMPARE(lines->value(0, u"送库数量"_s).toDouble(), 1200.0);

        // The picker took focus, so activate brings the entry window back to the front. Otherwise
        // the Ctrl+S key click would not reach it.
        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"请选择送库部门， 然后再进行保存！"_s);
        auto* department = w->findChild<LookupEdit*>(u"送库部门"_s);
        // The refusal for a missing department also moves focus to the department lookup.
        QCOMPARE(QApplication::focusWidget(), department);
        QTest::mouseDClick(department, Qt::LeftButton);
        PickerWindow* departments = host.picker(u"Pub_ListDeptForm"_s);
        QVERIFY(departments);
        doubleClickCell(departments->grid(), departments->grid()->model()->findRow(u"部门编号"_s, u"0203"_s),
                        u"部门编号"_s);
        QCOMPARE(department->text(), u"包装车间"_s);

        QVERIFY(activate(w));
        // The quantity is lowered from the proposed 1200 to 1000. The footer then totals 1000 for
        // the single line.
        typeIntoCell(w->detail(), 0, u"送库数量"_s, u"1000"_s);
        typeIntoCell(w->detail(), 0, u"总重量"_s, u"30.5"_s);
        QCOMPARE(w->detail()->footerText(u"送库数量"_s), u"1000"_s);
        saveShot(w, u"send-note-entry"_s);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // On failure every prompt shown is joined into the message, so the refusal that blocked
        // the save can be read.
        QVERIFY2(!w->isNew(), qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(t.prompts().last(), u"生产送库单录入保存成功，现在可以录入新送库单！"_s);

        Database& db = t.db();
        // 入库数量 grows from 1800 to 2800 by the 1000 sent. Stock of P becomes 1000 because the
        // receive-now box was left ticked, and the warehouse receipt points back at the note
        // number.
        QCOMPARE(db.scalar(u"SELECT 入库数量 FROM Pro_生产单主表"_s).toDouble(), 2800.0);
        QCOMPARE(db.scalar(u"SELECT 总重量 FROM Pro_生产送库单子表"_s).toDouble(), 30.5);
        QCOMPARE(db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s).toDouble(), 1000.0);
        QCOMPARE(db.scalar(u"SELECT 对应单号 FROM Lib_入库单主表"_s).toString(), u"18SL20261213001"_s);

        // 取消 abandons a note opened after it.
        click(w, u"新建"_s);
        // 取消 after 新建 leaves the window out of new mode, and only the one saved note exists.
        click(w, u"取消"_s);
        QVERIFY(!w->isNew());
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Pro_生产送库单主表"_s).toInt(), 1);
    }

    // A waiting note found by the query and opened in the display.
    void queryAndDisplay() {
        TestDb t;
        seed(t);
        t.db().exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('0204', '印刷车间', '18')"_s);
        // The note is stored through SendNoteService rather than the window, with 600 to send and
        // receive-now off. This leaves only the query and the display under test.
        SendNoteService s(t.ctx());
        ResultOf<SendNote> n = s.fromOrder(kOrder);
        QVERIFY(n);
        n.value().departmentCode = u"0203"_s;
        n.value().sentBy = u"赵师傅"_s;
        n.value().receiveNow = false;
        n.value().lines[0].quantity = 600;
        QVERIFY(s.save(n.value()));

        Host host(t.ctx());
        auto* w = host.open<QueryWindow>(u"Pro_FindSendLibForm"_s, u"生产送库查询"_s);
        QVERIFY(w);
        DataGrid* grid = w->result();
        // The query shows the stored note as soon as it opens, without a search being run.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(w->findChild<QDateEdit*>(u"日期(起)"_s)->date(), QDate(2026, 12, 3));
        QCOMPARE(grid->footerText(u"送库数量"_s), u"600"_s);
        QCOMPARE(grid->model()->value(0, u"订单编号"_s).toString(), u"DF-2026-118"_s);
        QCOMPARE(grid->model()->value(0, u"物料描述"_s).toString(), u"茶叶自立袋"_s);

        doubleClickCell(grid, 0, u"送库编号"_s);
        // Double-clicking the number opens the note in display mode, which openDisplay then finds.
        SendNoteWindow* shown = openDisplay();
        QVERIFY(shown);
        QCOMPARE(shown->documentNo(), u"18SL20261213001"_s);
        QCOMPARE(shown->findChild<LookupEdit*>(u"生产单号"_s)->text(), kOrder);
        QCOMPARE(shown->findChild<LookupEdit*>(u"送库部门"_s)->text(), u"包装车间"_s);
        QCOMPARE(shown->findChild<QLineEdit*>(u"送库人"_s)->text(), u"赵师傅"_s);
        // The stored price 0.4567891 is shown as 0.456789, rounded to six decimals in the detail
        // grid.
        QCOMPARE(shown->detail()->model()->value(0, u"单价"_s).toDouble(), 0.456789);
        QVERIFY(!shown->button(u"打印"_s));
        // Display mode offers no 打印 button and hides the receive-now box.
        QVERIFY(!shown->receiveNowBox()->isVisible());
        saveShot(shown, u"send-note-show"_s);
    }
};

TARVIK_TEST_MAIN(TestSendNoteWindows)
#include "tst_send_note_windows.moc"
