/*
 * Drives the purchase order windows through a test host over a seeded database. It checks what the
 * user is told in prompts and what ends up in the order and stock tables. Each test seeds two
 * materials, one supplier and one warehouse of organisation 18. It opens windows by their
 * registered name through Host and reaches the pickers by name once a double-click or button has
 * opened them. The tests cover entry with its amounts, deposit limit and save; adding a line to a
 * new order and to an existing order by mouse and keyboard; and approval, including an order
 * removed while its window is open.
 */
#include "forms/DataGrid.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "purchasing/ui/PurchaseOrderWindows.h"
#include "forms/WindowRegistry.h"
#include "support/GridInput.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerPurchasingWindows(WindowRegistry& registry);
void registerBasicWindows(WindowRegistry& registry);
void registerFormsWindows(WindowRegistry& registry);
} // namespace tarvik

namespace {

// 18001 carries a reference price and 18002 none, so only a line of 18001 starts with a price;
// both use kg and warehouse 1801.
void seed(TestDb& t) {
    t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 参考销价, 仓库编号, 机构编号) "
                u"VALUES ('18001', 'BOPP光膜', '0.02*1000', 'kg', 2.5, '1801', '18')"_s);
    t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                u"VALUES ('18002', 'PE热封膜', '0.05*600', 'kg', '1801', '18')"_s);
    t.db().exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('GYS001', '华东塑胶原料公司', '18')"_s);
    t.db().exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    t.db().exec(u"UPDATE Bas_物料信息表 SET 库存单位 = 单位"_s); // as the material window stores a unit
}

// Opens the purchasing windows and the basic-data pickers (materials,
// providers) for one another, as the main window does.
struct Host : WindowTestHost {
    explicit Host(AppContext& ctx)
        : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerPurchasingWindows}) {}
};

// An order of 10 kg of 18001 at 2 from GYS001.
PurchaseOrder tenOf18001() {
    PurchaseOrder o;
    o.provider = u"GYS001"_s;
    PurchaseLine l;
    l.material = u"18001"_s;
    l.unit = u"kg"_s;
    l.quantity = 10;
    l.price = 2;
    o.lines = {l};
    return o;
}

// Writes through the model with the edit role, as an edited cell does, so dependent columns such
// as 金额合计 are recomputed.
void setCell(RowModel* m, int row, const QString& column, const QVariant& v) {
    m->setData(m->index(row, m->columnIndex(column)), v, Qt::EditRole);
}

} // namespace

class TestPurchaseWindows : public QObject {
    Q_OBJECT
private slots:
    // Entry: header, lines from the material picker, the deposit check on
    // leaving the field, the refusal without a provider, the save.
    void entry() {
        TestDb t;
        seed(t);
        Host host(t.ctx());
        auto* w = qobject_cast<PurchaseOrderWindow*>(host.openWindow(u"Pur_EnterPurchasNoteForm"_s, u"采购单录入"_s));
        w->press(u"新建"_s);
        QCOMPARE(w->documentNo(), u"18PO20261213001"_s);

        // Two materials through the picker; a second choice of one is refused.
        doubleClickEmptyArea(w->detail());
        auto* picker = host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s);
        QVERIFY(picker);
        QCOMPARE(picker->grid()->model()->rowCount(), 2);
        picker->grid()->selectRow(0);
        picker->choose();
        picker->grid()->selectRow(1);
        picker->choose();
        // Choosing row 0 again is refused because that material is already on the order, so the
        // order keeps two lines.
        picker->grid()->selectRow(0);
        picker->choose();
        QVERIFY(t.prompts().saidText(u"该种物料已经被选择, 不能重复选择!"_s));
        RowModel* lines = w->detail()->model();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->value(0, u"单价"_s).toDouble(), 2.5); // the material's reference price
        setCell(lines, 0, u"采购数量"_s, 10);
        setCell(lines, 1, u"采购数量"_s, 4);
        setCell(lines, 1, u"单价"_s, 1.255);
        QCOMPARE(lines->value(1, u"金额合计"_s).toDouble(), 5.02);

        // The check runs on editingFinished, emitted here as leaving the field would. Since 30.03
        // exceeds the 30.02 total, the deposit is refused and reset to 0.00.
        w->depositEdit()->setText(u"30.03"_s);
        emit w->depositEdit()->editingFinished();
        QCOMPARE(t.prompts().last(), u"您填写的订金金额大于单据总金额，不合理，请重新填写！"_s);
        QCOMPARE(w->depositEdit()->text(), u"0.00"_s);

        // Cleared so that last() can only be a prompt from this save.
        t.prompts().clear();
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请选择供应商名称, 然后再进行保存!"_s);
        // Without a provider nothing is saved and the order stays new.
        QVERIFY(w->isNew());

        // The lookup edit keeps the provider number apart from the shown name, so both are set.
        w->providerEdit()->setIdStr(u"GYS001"_s);
        w->providerEdit()->setText(u"华东塑胶原料公司"_s);
        // A deposit equal to the total is accepted.
        w->depositEdit()->setText(u"30.02"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"采购订单保存成功, 现在请打印出采购订单送供应商采购!"_s);
        QVERIFY(!w->isNew());
        QCOMPARE(t.db().scalar(u"SELECT 订金金额 FROM Pur_采购单主表 WHERE 采购单号 = '18PO20261213001'"_s).toDouble(), 30.02);
        QCOMPARE(t.db().scalar(u"SELECT SUM(金额合计) FROM Pur_采购单子表"_s).toDouble(), 30.02);
        // Saving adds the 4 ordered of 18002 to its in-transit stock.
        QCOMPARE(t.db().scalar(u"SELECT 在途库存 FROM Lib_库存信息表 WHERE 物料编号 = '18002'"_s).toDouble(), 4.0);
    }

    // A line as a user adds it, to a new order (Ctrl+N) and in 采购单修改: a double-click
    // on the grid's empty area opens the material picker, the chosen material
    // comes with its unit, the quantity is typed into the grid, Ctrl+S saves.
    void linesFromThePickerKeepTheirUnit_data() {
        // With modify false the line goes on a new order in 采购单录入; with true it goes on an order
        // made by the service and opened from 采购单修改.
        QTest::addColumn<bool>("modify");
        QTest::newRow("new order") << false;
        QTest::newRow("added in 采购单修改") << true;
    }
    void linesFromThePickerKeepTheirUnit() {
        QFETCH(bool, modify);
        TestDb t;
        seed(t);
        Host host(t.ctx());
        PurchaseOrderWindow* w = nullptr;
        if (modify) {
            // The existing order holds one line of 18001, which the saved lines must keep ahead of
            // the new one.
            QVERIFY(PurchaseOrderService(t.ctx()).create(tenOf18001()));
            auto* list = qobject_cast<PurchaseOrderListWindow*>(
                host.openWindow(u"Pur_ListPurchasNoteEditForm"_s, u"采购单修改"_s));
            QVERIFY(activate(list));
            // The list's 修改 button works on the selected order; clicking the number cell selects
            // the only one.
            clickCell(list->result(), 0, u"采购单号"_s);
            QTest::mouseClick(list->button(u"修改"_s), Qt::LeftButton);
            w = host.window<PurchaseOrderWindow>(u"Pur_EditPurchasNoteForm"_s);
        } else {
            w = qobject_cast<PurchaseOrderWindow*>(host.openWindow(u"Pur_EnterPurchasNoteForm"_s, u"采购单录入"_s));
            QVERIFY(activate(w));
            // Ctrl+N starts a new order and puts focus on the provider field, where a double-click
            // opens the provider picker.
            QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier); // right after it opens
            QCOMPARE(QApplication::focusWidget(), w->providerEdit());
            QTest::mouseDClick(w->providerEdit(), Qt::LeftButton);
            auto* providers = host.window<PickerWindow>(u"Pub_ListProviderForm"_s);
            QVERIFY(providers);
            clickCell(providers->grid(), 0, u"供应商名称"_s);
            QTest::mouseClick(providers->chooseButton(), Qt::LeftButton);
            QCOMPARE(w->providerEdit()->idStr(), u"GYS001"_s);
        }
        QVERIFY(w && w->isNew());
        QVERIFY(activate(w));
        doubleClickEmptyArea(w->detail());
        auto* picker = host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s);
        QVERIFY(picker);
        // The row is found by material number instead of relying on the picker's row order.
        const int chosen = picker->grid()->model()->findRow(u"物料编号"_s, u"18002"_s);
        QVERIFY(chosen >= 0);
        clickCell(picker->grid(), chosen, u"物料编号"_s);
        QTest::mouseClick(picker->chooseButton(), Qt::LeftButton);
        RowModel* lines = w->detail()->model();
        // The chosen material is appended last: row 0 of a new order, row 1 after the existing
        // line.
        const int row = lines->rowCount() - 1;
        QCOMPARE(lines->value(row, u"物料编号"_s).toString(), u"18002"_s);
        QCOMPARE(lines->value(row, u"采购单位"_s).toString(), u"kg"_s);

        QVERIFY(activate(w));
        // The quantity is typed through the grid's editor rather than set on the model, so the
        // user's path is what is checked.
        typeIntoCell(w->detail(), row, u"采购数量"_s, u"4"_s);
        QCOMPARE(lines->value(row, u"采购数量"_s).toDouble(), 4.0);
        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // On failure the message lists every prompt shown, which tells why the save was refused.
        QVERIFY2(!w->isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        Query q(t.db(), u"SELECT 物料编号, 单位, 采购数量 FROM Pur_采购单子表 WHERE 采购单号 = ? ORDER BY 序号"_s);
        q.bind(w->documentNo()).exec();
        if (modify) {
            QVERIFY(q.next());
            QCOMPARE(q.text(0), u"18001"_s);
        }
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"18002"_s);
        QCOMPARE(q.text(1), u"kg"_s);
        QCOMPARE(q.num(2), 4.0);
        QVERIFY(!q.next());
        QCOMPARE(t.db().scalar(u"SELECT 在途库存 FROM Lib_库存信息表 WHERE 物料编号 = '18002'"_s).toDouble(), 4.0);
    }

    // Approval: the list opens filled, a rejection needs a remark, the
    // decision closes the window and empties the list; an order deleted
    // while its approval window was open is not reported as approved.
    void approval() {
        TestDb t;
        seed(t);
        // With the approval flag on for organisation 18, the created orders show in the approval
        // list.
        t.db().exec(u"UPDATE Sys_业务流程控制表 SET 采购订单审批 = 1 WHERE 机构编号 = '18'"_s);
        PurchaseOrderService svc(t.ctx());
        const QString first = svc.create(tenOf18001()).value();
        const QString second = svc.create(tenOf18001()).value();

        Host host(t.ctx());
        auto* list =
            qobject_cast<PurchaseOrderListWindow*>(host.openWindow(u"Pur_ListPurchasNoteCheckForm"_s, u"采购单审批"_s));
        QCOMPARE(list->result()->model()->rowCount(), 2);
        list->result()->selectRow(0);
        list->press(u"审批"_s);
        // A QPointer, so the checks after the last save see null rather than a dangling pointer if
        // the window has been deleted.
        QPointer<PurchaseApprovalWindow> w = host.window<PurchaseApprovalWindow>(u"Pur_CheckPurchasNoteForm"_s);
        QVERIFY(w);
        QCOMPARE(w->lines()->model()->rowCount(), 1);
        // Unticking approval means a rejection, which needs a remark before it can be saved.
        w->approveBox()->setChecked(false);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您不同意采购本采购订单, 请填写审批意见!"_s);
        w->remarkEdit()->setText(u"价格偏高"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"采购订单审批完毕, 将会关闭审批窗口!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 通过标志 FROM Pur_采购单主表 WHERE 采购单号 = ?"_s, {first}).toInt(), 0);
        QCOMPARE(t.db().scalar(u"SELECT 审批意见 FROM Pur_采购单主表 WHERE 采购单号 = ?"_s, {first}).toString(),
                 u"价格偏高"_s);
        // The decided order leaves the list.
        QCOMPARE(list->result()->model()->rowCount(), 1);

        list->result()->selectRow(0);
        list->press(u"审批"_s);
        w = host.window<PurchaseApprovalWindow>(u"Pur_CheckPurchasNoteForm"_s);
        // The second order is removed while its approval window is open.
        QVERIFY(svc.remove(second));
        t.prompts().clear();
        w->press(u"保存"_s);
        // Saving a removed order must not report completion, and the window must stay open.
        QVERIFY(!t.prompts().saidText(u"采购订单审批完毕, 将会关闭审批窗口!"_s));
        QVERIFY(w && w->isVisible());
    }
};

TARVIK_TEST_MAIN(TestPurchaseWindows)
#include "tst_purchase_windows.moc"
