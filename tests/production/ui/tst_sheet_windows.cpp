/*
 * Drives the product process-sheet windows as a user would. The entry window is filled through its
 * pickers and saved; the find window then opens the edit window once for a change and once
 * read-only; and each guarded button is checked against a user without rights. Every test builds
 * its own TestDb, seeds a warehouse, a category, a client and two materials, and opens windows
 * through a Host whose registry holds the production forms. Results are checked in the prompts
 * TestDb records and in the rows the saves write. With TARVIK_SHOTS_DIR set, each page of the
 * filled entry window is also saved as a picture.
 */
#include "basic/ui/BasicUiTest.h"
#include "core/Rights.h"
#include "core/sheet/SheetReader.h"
#include "production/ui/ProcessDataPages.h"
#include "production/ui/SheetWindows.h"
#include "support/GridInput.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

namespace tarvik {
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The product the sheet is entered for. Its barcode 69BAG is the text the material picker is
// searched with.
const QString kBag = u"1810100001"_s;
// The film entered through F5 as the product's single BOM component, searched by its barcode
// 69FILM.
const QString kFilm = u"1820100001"_s;

// Both materials refer to warehouse 1801 and category 101, which are inserted just before them.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 默认标志, 盘点标志, 机构编号) VALUES ('1801', '成品仓', 1, 0, '18')"_s);
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '包装袋', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', 'Huanan Foods', '18')"_s);
    for (const auto& [no, desc, code] : {std::tuple{kBag, u"三边封自立袋"_s, u"69BAG"_s},
                                         std::tuple{kFilm, u"BOPP光膜"_s, u"69FILM"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 仓库编号, 条形码, 机构编号) "
                u"VALUES (?, ?, '200*300', '个', '个', '101', '1801', ?, '18')"_s,
                {no, desc, code});
}

struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerProductionWindows(registry()); }
};

// Pictures of a window's pages, for looking at by eye, when TARVIK_SHOTS_DIR is set.
void shoot(SheetWindowBase* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // Each page is made current and pending events are processed before the grab, so each picture
    // shows that page drawn. The first page is restored afterwards, so later steps find the window
    // as it was.
    for (int i = 0; i < w->pages()->count(); ++i) {
        w->pages()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        w->grab().save(u"%1/%2-%3.png"_s.arg(dir, name).arg(i + 1));
    }
    w->pages()->setCurrentIndex(0);
}

QString sheetValue(TestDb& t, const QString& column) {
    // The column name is spliced into the SQL with arg, so only the fixed column names used in
    // this file are passed. The product number is bound as a parameter.
    return t.db().scalar(u"SELECT %1 FROM Bas_产品工艺子表 WHERE 物料编号 = ?"_s.arg(column), {kBag}).toString();
}

} // namespace

class TestSheetWindows : public QObject {
    Q_OBJECT
private slots:
    // 新建 → product, client and a component through the pickers, fields
    // typed → 保存; then 修改 from the find window, and 查看 that never saves.
    void enterModifyView() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = host.open<SheetEntryWindow>(u"Pro_EnterGongNoteForm"_s, u"产品工艺单录入"_s);
        QVERIFY(w);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请新建一张新单再保存!"_s);
        click(w, u"新建"_s);
        // 新建 fills the engineer with the current operator, and the stored 工艺员 is checked against
        // the same name after saving.
        QCOMPARE(w->engineerEdit()->text(), t.ctx().operatorName());
        click(w, u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一张产品工艺单!"_s);
        QTest::mouseDClick(w->productEdit(), Qt::LeftButton);
        // The material picker is searched by barcode. The window's label then shows the bag's
        // number and the product edit its description.
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69BAG"_s);
        QCOMPARE(w->numberLabel()->text(), kBag);
        QCOMPARE(w->productEdit()->text(), u"三边封自立袋"_s);
        QTest::mouseDClick(w->clientEdit(), Qt::LeftButton);
        choose(host, u"Pub_ListClientForm"_s, u"Huanan"_s);
        QCOMPARE(w->clientEdit()->idStr(), u"KH001"_s);
        auto* material = qobject_cast<QLineEdit*>(w->pages()->editor(u"材质"_s));
        QVERIFY(material);
        QTest::mouseClick(material, Qt::LeftButton);
        QTest::keyClicks(material, u"BOPP/CPP"_s);
        w->bomGrid()->view()->setFocus();
        // F5 in the focused BOM grid opens the material picker and adds the chosen material as a
        // component line.
        QTest::keyClick(w->bomGrid()->view(), Qt::Key_F5);
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69FILM"_s);
        QCOMPARE(column(w->bomGrid(), u"物料编号"_s), QStringList{kFilm});
        // Typed with nine decimals, the quantity is stored as 0.12345679, rounded to eight.
        typeIntoCell(w->bomGrid(), 0, u"数量"_s, u"0.123456789"_s);
        // The approver field lies on the last page, so that page is made current before it is
        // clicked and typed into.
        w->pages()->setCurrentIndex(w->pages()->count() - 1);
        QTest::mouseClick(w->approverEdit(), Qt::LeftButton);
        QTest::keyClicks(w->approverEdit(), u"Wang"_s);
        shoot(w, u"sheet-entry"_s);
        click(w, u"保存"_s);
        QVERIFY2(t.prompts().saidText(u"新建的产品工艺单保存成功!"_s), qPrintable(t.prompts().texts().join(u"|"_s)));
        QCOMPARE(sheetValue(t, u"材质"_s), u"BOPP/CPP"_s);
        QCOMPARE(sheetValue(t, u"审批人"_s), u"Wang"_s);
        QCOMPARE(sheetValue(t, u"工艺员"_s), t.ctx().operatorName());
        QCOMPARE(t.db().scalar(u"SELECT 数量 FROM Bas_物料BOM表 WHERE 物料编号 = ?"_s, {kBag}).toDouble(), 0.12345679);
        // Choosing the client is also written to the product's own material row, not only to the
        // sheet.
        QCOMPARE(t.db().scalar(u"SELECT 客户编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {kBag}).toString(), u"KH001"_s);
        // Once saved, the window holds no unsaved entry.
        QVERIFY(!w->hasPendingEntry());

        // 修改 from the find window: a remark typed, Ctrl+S saves.
        auto* find = qobject_cast<SheetFindWindow*>(host.openWindow(u"Pro_FindGongNoteForm"_s, u"产品工艺单修改"_s));
        QVERIFY(activate(find));
        QCOMPARE(column(find->list(), u"物料编号"_s), QStringList{kBag});
        // 修改 opens the edit window for the selected row, which openWindow then returns by its form
        // name and the 修改 caption.
        click(find, u"修改"_s);
        auto* edit = qobject_cast<SheetEditWindow*>(host.openWindow(u"Pro_EditGongNoteForm"_s, u"产品工艺单修改"_s));
        QVERIFY(activate(edit));
        QCOMPARE(edit->productEdit()->text(), u"三边封自立袋"_s);
        QCOMPARE(column(edit->bomGrid(), u"物料编号"_s), QStringList{kFilm});
        QTest::mouseClick(edit->remarkEdit(), Qt::LeftButton);
        QTest::keyClicks(edit->remarkEdit(), u"food grade"_s);
        QTest::keyClick(edit->remarkEdit(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(t.prompts().saidText(u"修改产品工艺单保存成功!"_s), qPrintable(t.prompts().texts().join(u"|"_s)));
        QCOMPARE(t.db().scalar(u"SELECT 备注 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {kBag}).toString(),
                 u"food grade"_s);
        // There is still one process row, so the edit updated the sheet instead of adding another.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Bas_产品工艺子表"_s).toInt(), 1);

        // 导出 writes the list with its title.
        const QString path = t.tempDir() + u"/sheets.xlsx"_s;
        // The queued path answers the save-file question that 导出 asks, so no dialog waits for a
        // user.
        t.prompts().fileAnswers << path;
        click(find, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message()));
        QStringList cells;
        for (const QStringList& r : sheet.value().rows) cells << r.join(u"|"_s);
        // The title appears among the rows, and each product row holds its number followed by its
        // description; cells are joined with | here.
        QVERIFY(cells.join(u"\n"_s).contains(u"(产品工艺情况表)"_s));
        QVERIFY(cells.join(u"\n"_s).contains(kBag + u"|三边封自立袋"_s));

        // 产品工艺单查询: 查看 only; Ctrl+S writes nothing.
        auto* view = qobject_cast<SheetFindWindow*>(host.openWindow(u"Pro_FindGongNoteForm"_s, u"产品工艺单查询"_s));
        QVERIFY(activate(view));
        // Opened under the query caption, the find window hides 修改 and 删除, leaving 查看.
        QVERIFY(!view->button(u"修改"_s)->isVisible());
        QVERIFY(!view->button(u"删除"_s)->isVisible());
        click(view, u"查看"_s);
        auto* shown = qobject_cast<SheetEditWindow*>(host.openWindow(u"Pro_EditGongNoteForm"_s, u"产品工艺单查询"_s));
        QVERIFY(activate(shown));
        QVERIFY(shown->isReadOnly());
        QVERIFY(!shown->button(u"保存"_s)->isVisible());
        // The operation log is counted before Ctrl+S. An unchanged count afterwards shows the
        // read-only window wrote nothing.
        const int logBefore = count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s);
        shown->remarkEdit()->setFocus();
        QTest::keyClick(shown->remarkEdit(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s), logBefore);
    }

    // One row per guarded button: four on the entry window, and three on the find window opened
    // under the 修改 caption.
    void rightsGates_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        for (const QString& b : {u"新建"_s, u"新产品"_s, u"复制"_s, u"打印"_s})
            QTest::newRow(qPrintable(u"entry "_s + b)) << u"Pro_EnterGongNoteForm"_s << u"产品工艺单录入"_s << b;
        for (const QString& b : {u"修改"_s, u"删除"_s, u"导出"_s})
            QTest::newRow(qPrintable(u"find "_s + b)) << u"Pro_FindGongNoteForm"_s << u"产品工艺单修改"_s << b;
    }
    void rightsGates() {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        TestDb t;
        seed(t.db());
        // The user holds only 全查 for the caption. Each button must therefore answer with exactly
        // the one no-right message and leave no pending entry.
        t.addUser(u"180002"_s, u"李四"_s, {{caption, u"全查"_s}});
        t.actAs(u"180002"_s);
        Host host(t.ctx());
        auto* w = host.open<DataWindow>(kind, caption);
        click(w, button);
        QCOMPARE(t.prompts().texts(), QStringList{noRightMessage()});
        QVERIFY(!w->hasPendingEntry());
    }
};

TARVIK_TEST_MAIN(TestSheetWindows)
#include "tst_sheet_windows.moc"
