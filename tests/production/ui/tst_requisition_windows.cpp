// Requisition plans as the shop floor clerk works them: the order list opens
// the plan filled from the chosen order, a quantity is typed, the department
// picked, Ctrl+S stores the plan (and its issue when "同时出库" stays
// ticked); "批量" asks the number of finished units; the query opens the
// display.
//
// With TARVIK_SHOTS (or TARVIK_SHOTS_DIR) set to a folder, the plan with a
// line short of stock is saved there as requisition-plan.png.
#include "basic/ui/BasicUiTest.h"
#include "production/RequisitionTestPlant.h"
#include "production/ui/RequisitionWindows.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/PreviewInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"

#include <QCheckBox>
#include <QLineEdit>

namespace tarvik {
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerProductionWindows(registry()); }
};

// The visible plan window another window opened.
RequisitionPlanWindow* planWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<RequisitionPlanWindow*>(top); w && w->isVisible()) return w;
    return nullptr;
}

// Opens "生产领料录入", chooses the plant's order and returns the plan window it opens.
RequisitionPlanWindow* openPlan(Host& host, RequisitionOrderListWindow** opened = nullptr) {
    auto* list = host.open<RequisitionOrderListWindow>(u"Pro_ListProductNotePlanForm"_s, u"生产领料录入"_s);
    if (!list) return nullptr;
    if (opened) *opened = list;
    const int row = list->result()->model()->findRow(u"生产单号"_s, kOrder);
    if (row < 0) return nullptr;
    clickCell(list->result(), row, u"生产单号"_s);
    click(list, u"选择"_s);
    RequisitionPlanWindow* w = planWindow();
    return w && activate(w) ? w : nullptr;
}

QColor background(DataGrid* grid, int row) {
    return grid->model()->data(grid->model()->index(row, 0), Qt::BackgroundRole).value<QBrush>().color();
}

QStringList materials(const DataGrid* grid) { return column(grid, u"物料编号"_s); }

} // namespace

class TestRequisitionWindows : public QObject {
    Q_OBJECT
private slots:
    void enterPlan_data() {
        QTest::addColumn<bool>("issueAtOnce");
        QTest::newRow("同时出库") << true;
        QTest::newRow("plan only") << false;
    }

    // The order's 150 still to draw are offered; 200 typed is short of the
    // 180 in stock and shows red; 150, the department and the person typed,
    // Ctrl+S stores the plan, raises the order and, with "同时出库", posts
    // the issue.
    void enterPlan() {
        QFETCH(bool, issueAtOnce);
        TestDb t;
        seedRequisitionPlant(t.db());
        Host host(t.ctx());
        RequisitionOrderListWindow* list = nullptr;
        RequisitionPlanWindow* w = openPlan(host, &list);
        QVERIFY(w);
        QVERIFY(w->isNew());
        QVERIFY(w->documentNo().startsWith(u"18PP"_s));
        QCOMPARE(qobject_cast<QLineEdit*>(w->field(u"备注"_s))->text(), u"订单编号:DF-118 产品名称:茶叶自立袋"_s);
        QVERIFY(w->issueBox()->isChecked());
        DataGrid* grid = w->detail();
        QCOMPARE(materials(grid), QStringList{u"M1"_s});
        QCOMPARE(grid->model()->value(0, u"领料数量"_s).toDouble(), 150.0);
        QCOMPARE(grid->model()->value(0, u"库存数量"_s).toDouble(), 180.0);

        typeIntoCell(grid, 0, u"领料数量"_s, u"200"_s);
        QCOMPARE(background(grid, 0), QColor(Qt::red));
        grid->view()->clearSelection(); // the picture shows the line's own colour
        shot(w);
        typeIntoCell(grid, 0, u"领料数量"_s, u"150"_s);
        QVERIFY(background(grid, 0) != QColor(Qt::red));

        QTest::mouseDClick(w->departmentEdit(), Qt::LeftButton);
        PickerWindow* depts = host.picker(u"Pub_ListDeptForm"_s);
        QVERIFY(depts);
        doubleClickCell(depts->grid(), depts->grid()->model()->findRow(u"部门编号"_s, u"D1"_s), u"部门编号"_s);
        QVERIFY(activate(w));
        QCOMPARE(w->departmentEdit()->text(), u"制袋车间"_s);
        typeChinese(w->field(u"领料人"_s), u"李明"_s);
        if (!issueAtOnce) QTest::mouseClick(w->issueBox(), Qt::LeftButton);
        QCOMPARE(w->issueBox()->isChecked(), issueAtOnce);

        t.prompts().clear();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(t.prompts().saidText(RequisitionPlanService::savedMessage()),
                 qPrintable(t.prompts().texts().join(u'|')));
        QVERIFY(!w->isNew());
        const QString number = w->documentNo();
        QVERIFY(number.startsWith(u"18PD"_s));

        Database& db = t.db();
        QCOMPARE(db.scalar(u"SELECT 领料人 FROM Pro_领料计划主表 WHERE 计划编号 = ? AND 部门编号 = 'D1'"_s, {number})
                     .toString(),
                 u"李明"_s);
        QCOMPARE(db.scalar(u"SELECT 金额合计 FROM Pro_领料计划子表 WHERE 计划编号 = ? AND 物料编号 = 'M1' "
                           u"AND 领料数量 = 150"_s, {number}).toDouble(),
                 1851.85);
        QCOMPARE(db.scalar(u"SELECT 已领数量 FROM Pro_生产单物料子表 WHERE 生产单号 = ?"_s, {kOrder}).toDouble(), 250.0);
        QCOMPARE(db.scalar(u"SELECT 领料状态 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {kOrder}).toString(), u"全部"_s);
        const QString issue =
            db.scalar(u"SELECT 出库单号 FROM Pro_领料计划主表 WHERE 计划编号 = ?"_s, {number}).toString();
        QCOMPARE(!issue.isEmpty(), issueAtOnce);
        QCOMPARE(db.scalar(u"SELECT 完成标志 FROM Pro_领料计划主表 WHERE 计划编号 = ?"_s, {number}).toInt(),
                 issueAtOnce ? 1 : 0);
        QCOMPARE(db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s).toDouble(),
                 issueAtOnce ? 30.0 : 180.0);
        if (issueAtOnce)
            QCOMPARE(db.scalar(u"SELECT 对应单号 FROM Lib_出库单主表 WHERE 出库单号 = ? AND 类型编号 = '201'"_s, {issue})
                         .toString(),
                     number);
        // The order list ran again: the order is marked as drawn.
        const int row = list->result()->model()->findRow(u"生产单号"_s, kOrder);
        QCOMPARE(list->result()->model()->value(row, u"领料标志"_s).toInt(), 1);

        // The stored plan prints from the preview.
        const QString pdf = t.tempDir() + u"/plan.pdf"_s;
        t.prompts().fileAnswers.enqueue(pdf);
        savePreviewAsPdf();
        click(w, u"打印"_s);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(number), qPrintable(t.prompts().texts().join(u'|')));
        QVERIFY(text.contains(u"BOPP印刷膜"_s));

        // A stored plan is not saved twice.
        t.prompts().clear();
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"本单据已经保存过!"_s);
    }

    void batch_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("remark");
        QTest::newRow("a number after a text") << QStringList{u"两千"_s, u"2000"_s} << QStringList{u"M2"_s, u"M3"_s}
                                                << u"生产单批量领料 2000 套。"_s;
        QTest::newRow("two texts") << QStringList{u"两千"_s, u"abc"_s} << QStringList{u"M1"_s}
                                   << u"订单编号:DF-118 产品名称:茶叶自立袋"_s;
    }

    // "批量" asks the number of finished units; a text that is not a number
    // is asked for once more with the message; a number fills the lines from
    // the bill of materials, a second text leaves the plan as it was.
    void batch() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, lines);
        QFETCH(QString, remark);
        TestDb t;
        seedRequisitionPlant(t.db());
        Host host(t.ctx());
        RequisitionPlanWindow* w = openPlan(host);
        QVERIFY(w);
        t.prompts().clear();
        for (const QString& a : answers) t.prompts().inputAnswers.enqueue(a);
        click(w, u"批量"_s);
        QVERIFY(t.prompts().inputAnswers.isEmpty());
        QVERIFY2(t.prompts().saidText(RequisitionPlanService::notNumberMessage()),
                 qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(materials(w->detail()), lines);
        QCOMPARE(qobject_cast<QLineEdit*>(w->field(u"备注"_s))->text(), remark);
        if (lines.first() == u"M2"_s)
            for (const auto& [row, quantity] : {std::pair{0, 252.0}, std::pair{1, 800.0}})
                QCOMPARE(w->detail()->model()->value(row, u"领料数量"_s).toDouble(), quantity);
    }

    // The query lists the stored plan's lines; 查看 opens its display.
    void queryOpensDisplay() {
        TestDb t;
        seedRequisitionPlant(t.db());
        RequisitionPlan plan = planOf(t.ctx(), t.ctx().today());
        plan.issueAtOnce = false;
        const ResultOf<QString> saved = RequisitionPlanService(t.ctx()).save(plan);
        QVERIFY2(saved.status().isOk(), qPrintable(saved.message()));
        Host host(t.ctx());
        auto* find = host.open<RequisitionFindWindow>(u"Pro_FindMaterialPlanForm"_s, u"生产领料查询"_s);
        QVERIFY(find);
        QCOMPARE(column(find->result(), u"计划编号"_s), QStringList{saved.value()});
        clickCell(find->result(), 0, u"物料描述"_s);
        click(find, u"查看"_s);
        RequisitionPlanWindow* w = planWindow();
        QVERIFY(w);
        QVERIFY(!w->isNew());
        QCOMPARE(w->documentNo(), saved.value());
        QCOMPARE(w->departmentEdit()->text(), u"制袋车间"_s);
        QCOMPARE(materials(w->detail()), QStringList{u"M1"_s});
        QCOMPARE(w->detail()->model()->value(0, u"领料数量"_s).toDouble(), 150.0);
    }

private:
    static void shot(QWidget* w) {
        w->resize(1180, 520);
        saveShot(w, u"requisition-plan"_s);
    }
};

TARVIK_TEST_MAIN(TestRequisitionWindows)
#include "tst_requisition_windows.moc"
