// The progress windows as a user drives them: a row typed and picked in the
// entry grid, an order's entries changed in the edit window, the query.

#include "basic/ui/BasicUiTest.h"
#include "core/sheet/SheetReader.h"
#include "forms/PickerWindow.h"
#include "production/ProgressTestPlant.h"
#include "production/ui/ProgressWindows.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"

#include <QToolButton>

namespace tarvik {
// Declared here and called by Host, so the windows the tests open by form name are in the
// registry.
void registerProductionWindows(WindowRegistry&);
void registerStaffWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Registers the production and the staff windows on top of what BasicHost already holds.
struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) {
        registerProductionWindows(registry());
        registerStaffWindows(registry());
    }
};

// The plant's orders, two teams, machines and a worker of the first team.
ProgressPlant seed(TestDb& t) {
    Database& db = t.db();
    const ProgressPlant p = seedProgressPlant(db, t.ctx());
    // Each pair is a dictionary category and its names, inserted for organisation 18: two teams
    // and one machine for the entry grid's pickers to list.
    for (const auto& [category, names] : {std::pair{u"员工班别设置"_s, QStringList{u"甲班"_s, u"乙班"_s}},
                                          std::pair{u"生产机台设置"_s, QStringList{u"8色凹印机"_s}}})
        for (const QString& n : names)
            db.exec(u"INSERT INTO Bas_数据字典表 (机构编号, 项目, 名称) VALUES ('18', ?, ?)"_s,
                    {category, n});
    // The single employee is in team 甲班, so the employee picker has a row to find once that team
    // is chosen.
    db.exec(u"INSERT INTO HR_员工信息表 (员工编号, 员工姓名, 部门编号, 职务, 班别名称, 机构编号) "
            u"VALUES ('0203000001', '李明', '0203', '机长', '甲班', '18')"_s);
    return p;
}

// Double-clicks the row of the open picker whose `column` reads `text`.
void pick(Host& host, const QString& kind, const QString& column, const QString& text) {
    PickerWindow* p = host.picker(kind);
    // QVERIFY2 fails with the kind when no picker of that kind is open, and below with the text
    // when no row matches. Either one returns only from this helper, so the calling test goes on
    // to its next check.
    QVERIFY2(p, qPrintable(kind));
    const int row = p->grid()->model()->findRow(column, text);
    QVERIFY2(row >= 0, qPrintable(text));
    doubleClickCell(p->grid(), row, column);
}

// Returns the first visible widget of type W among all application widgets, or null. It finds
// windows that another window opened rather than the host.
template <class W> W* shown() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<W*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Totals of process F01 for the order as a pair. The tests expect (250, 0) after the entry save
// and (240, 0) after the edit.
QPair<double, double> totals(TestDb& t, const QString& order) {
    return processTotals(t.db(), order, u"F01"_s);
}

} // namespace

class TestProgressWindows : public QObject {
    Q_OBJECT
private slots:
    // Rate 0.08, 250 good, 10 h of which 4 overtime at 1.5: 24.00 shown and
    // stored; the printing process gains the 250 good.
    void entryGrid() {
        TestDb t;
        const ProgressPlant p = seed(t);
        Host host(t.ctx());
        auto* w = host.open<ProgressEntryWindow>(u"Pro_EnterprintingProcFrom"_s, u"生产进度录入"_s);
        QVERIFY(w);
        DataGrid* grid = w->grid();
        // Saving before 新建 is refused with a prompt and writes nothing.
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您没有新建生产进度, 无需进行保存!"_s);
        click(w, u"新建"_s);

        // Only the last five characters of the order number are typed. The grid completes them to
        // the full number and fills the part name and the good quantity of 3000 from the order.
        typeIntoCell(grid, 0, u"生产单号"_s, p.first.right(5));
        // processEvents gives the grid a turn of the event loop to finish the lookup before its
        // values are read.
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->value(0, u"生产单号"_s).toString(), p.first);
        QCOMPARE(grid->model()->value(0, u"部件名称"_s).toString(), u"茶叶自立袋"_s);
        QCOMPARE(grid->model()->value(0, u"合格数量"_s).toDouble(), 3000.0);

        // Part of a number shared by several orders is refused and cleared.
        typeIntoCell(grid, 1, u"生产单号"_s, u"PN"_s);
        QCoreApplication::processEvents();
        QCOMPARE(t.prompts().last(), u"找到相应单号的多张生产单!"_s);
        QCOMPARE(grid->model()->value(1, u"生产单号"_s).toString(), QString());

        // Each picker opens from a double-click on its cell. activate brings the entry window back
        // before the next cell is used.
        doubleClickCell(grid, 0, u"班组名称"_s);
        pick(host, u"Pub_ListDataDictForm"_s, u"名称"_s, u"甲班"_s);
        QVERIFY(activate(w));
        doubleClickCell(grid, 0, u"员工姓名"_s);
        pick(host, u"Pub_ListEmployeeInfoForm"_s, u"员工姓名"_s, u"李明"_s);
        QVERIFY(activate(w));
        doubleClickCell(grid, 0, u"机台号"_s);
        pick(host, u"Pub_ListDataDictForm"_s, u"名称"_s, u"8色凹印机"_s);
        QVERIFY(activate(w));
        doubleClickCell(grid, 0, u"工序名称"_s);
        pick(host, u"Pub_ListProFlowForm"_s, u"工序编号"_s, u"F01"_s);
        QVERIFY(activate(w));
        for (const auto& [column, text] :
             {std::pair{u"合格数量"_s, u"250"_s}, std::pair{u"耗用工时"_s, u"10"_s},
              std::pair{u"加班工时"_s, u"4"_s}, std::pair{u"工资倍率"_s, u"1.5"_s}})
            typeIntoCell(grid, 0, column, text);
        // The employee number was never typed; it came with the employee picked.
        QCOMPARE(grid->model()->value(0, u"员工编号"_s).toString(), u"0203000001"_s);
        QCOMPARE(grid->model()->value(0, u"工序单价"_s).toDouble(), 0.08);
        // 250 × 0.08 alone would give 20.00; the expected 24.0 also takes in the 4 overtime hours
        // at rate 1.5 typed above.
        QCOMPARE(grid->model()->value(0, u"金额合计"_s).toDouble(), 24.0);
        // 新建 with an unsaved row is refused, and the row stays for the save below.
        click(w, u"新建"_s);
        QCOMPARE(t.prompts().last(),
                 u"您已经新建一项新的单据，但还没有保存，若不想保存请按“重做”后再按新建！"_s);
        w->resize(1780, 360);
        saveShot(w, u"progress-entry"_s);

        // The save stores the amount and the machine name, and process F01 of the order gains the
        // 250 good.
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建的生产进度信息保存成功!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 金额合计 FROM Pro_生产进度表"_s).toDouble(), 24.0);
        QCOMPARE(t.db().scalar(u"SELECT 机台号 FROM Pro_生产进度表"_s).toString(), u"8色凹印机"_s);
        QCOMPARE(totals(t, p.first), (QPair<double, double>{250, 0}));
        QVERIFY(!w->hasPendingEntry());
    }

    // From the approved orders to the order's entries; a save writes them
    // again and reloads, so saving twice leaves one set of entries.
    void editFromTheList() {
        TestDb t;
        const ProgressPlant p = seed(t);
        ProgressService s(t.ctx());
        // One entry of 250 is stored through the service first, so the edit window has a row to
        // load.
        QVERIFY(s.add({workedEntry(t.ctx(), p.first, u"F01"_s, 250)}, u"生产进度录入"_s));

        Host host(t.ctx());
        auto* list = host.open<ProgressOrderListWindow>(u"Pro_ListProductNotesForm"_s, u"生产进度修改"_s);
        QVERIFY(list);
        // The list shows both seeded orders, the first before the second.
        QCOMPARE(column(list->result(), u"生产单号"_s), (QStringList{p.first, p.second}));
        clickCell(list->result(), 0, u"生产单号"_s);
        click(list, u"修改"_s);
        // The edit window is opened by the list, not the host, so it is searched for among the
        // visible widgets.
        auto* w = shown<ProgressEditWindow>();
        QVERIFY(w);
        QCOMPARE(w->order(), p.first);
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        typeIntoCell(w->grid(), 0, u"合格数量"_s, u"240"_s);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"修改生产进度信息保存成功!"_s);
        // The second save must not add another copy of the entries: the count stays at one and the
        // total is 240, not 480.
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"修改生产进度信息保存成功!"_s);
        QCOMPARE(s.entries(p.first).size(), 1);
        QCOMPARE(totals(t, p.first), (QPair<double, double>{240, 0}));
    }

    void findWindow() {
        TestDb t;
        const ProgressPlant p = seed(t);
        Host host(t.ctx());
        auto* w = host.open<ProgressFindWindow>(u"Pro_FindProcessForm"_s, u"生产进度查询"_s);
        QVERIFY(w);
        // Before any query, both 查看 and 导出 are refused with prompts.
        click(w, u"查看"_s);
        QCOMPARE(t.prompts().last(), u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        click(w, u"导出"_s);
        QCOMPARE(t.prompts().last(), u"请先进行统计，再导出Excel电子表格。"_s);
        // The entry is added after the window opened, so only the 查询 click brings it into the
        // result.
        QVERIFY(ProgressService(t.ctx()).add({workedEntry(t.ctx(), p.second, u"F01"_s, 1200)},
                                             u"生产进度录入"_s));
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"生产单号"_s), QStringList{p.second});
        // The footer sums the good quantity of the listed rows, here the single 1200.
        QCOMPARE(w->result()->footerText(u"合格数量"_s), u"1200"_s);

        const QString path = t.tempDir() + u"/progress.xlsx"_s;
        // The queued path answers the file prompt that the export raises.
        t.prompts().fileAnswers.enqueue(path);
        click(w, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message()));
        // The sheet has its title in row 0, the period in row 2 and the column headers in row 4,
        // with data from row 5.
        QCOMPARE(sheet.value().text(0, 2), u"(车间生产完成情况明细表)"_s);
        QCOMPARE(sheet.value().text(2, 1), u"--至--"_s);
        QCOMPARE(sheet.value().text(4, 2), u"生产单号"_s);
        QCOMPARE(sheet.value().text(5, 2), p.second);
    }
};

TARVIK_TEST_MAIN(TestProgressWindows)
#include "tst_progress_windows.moc"
