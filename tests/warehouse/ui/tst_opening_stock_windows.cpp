// Opening stock as a storekeeper sets it: a material loaded from the list
// and typed in; a template taken with 格式导出, filled, imported and saved.
//
// With TARVIK_SHOTS set to a folder, the initialisation window with a
// material typed in and the import window with its rows are saved there.

#include "basic/ui/BasicUiTest.h"
#include "core/sheet/SheetReader.h"
#include "core/sheet/SheetWriter.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"
#include "warehouse/ui/OpeningStockWindows.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerWarehouseWindows(WindowRegistry&);
} // namespace tarvik

namespace {

const QString kBopp = u"1800100001"_s;

void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('001', '薄膜', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 类别编号, "
            u"机构编号) "
            u"VALUES (?, 'BOPP膜', '0.03*520', '公斤', '公斤', '1801', '001', '18'), "
            u"('1800100027', '油墨', '', '公斤', '公斤', '1801', '001', '18')"_s,
            {kBopp});
    db.exec(
        u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在途库存, 平均成本, 库存成本) "
        u"VALUES ('18', '1801', ?, 3, 5, 2, 6)"_s,
        {kBopp});
}

struct Host : WindowTestHost {
    explicit Host(AppContext& ctx)
        : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerWarehouseWindows}) {}
};

// Takes the template with 格式导出 and fills it below its titles as a user
// would, saving it in place.
void fillTemplate(TestDb& t, DataWindow* w, const QString& path, const QList<QVariantList>& rows) {
    t.prompts().fileAnswers.enqueue(path);
    click(w, u"格式导出"_s);
    QVERIFY(t.prompts().last().contains(QDir::toNativeSeparators(path)));
    const auto sheet = readSheet(path);
    QVERIFY2(sheet, qPrintable(sheet.message()));
    QCOMPARE(sheet.value().rowCount(), 1);
    SheetExport filled;
    filled.headers = sheet.value().rows.first();
    filled.rows = rows;
    QVERIFY(writeSheet(path, filled));
}

// Picks the first row of the picker a lookup edit opens on a double-click.
void pickFirst(Host& host, LookupEdit* edit, const QString& picker, const QString& column) {
    QTest::mouseDClick(edit, Qt::LeftButton);
    auto* p = host.window<PickerWindow>(picker);
    QVERIFY(p);
    QVERIFY(p->grid()->model()->rowCount() > 0);
    doubleClickCell(p->grid(), 0, column);
}

// Opens a window of the menu and makes it the active one.
template <class W> W* openWindow(Host& host, const QString& kind, const QString& caption) {
    auto* w = qobject_cast<W*>(host.openWindow(kind, caption));
    return w && activate(w) ? w : nullptr;
}

// 数据导入 with the file given; what the window said on the way.
QStringList importFile(TestDb& t, DataWindow* w, const QString& path) {
    t.prompts().clear();
    t.prompts().fileAnswers.enqueue(path);
    click(w, u"数据导入"_s);
    return t.prompts().texts();
}

double num(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toDouble();
}

} // namespace

class TestOpeningStockWindows : public QObject {
    Q_OBJECT
private slots:
    // The first category is listed; the material double-clicked is loaded,
    // the quantity and the cost typed, Ctrl+S saves.
    void initialiseOneMaterial() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = openWindow<OpeningStockWindow>(host, u"Sys_InitLibValueForm"_s, u"库存初始化"_s);
        QVERIFY(w);
        QCOMPARE(w->categoryBox()->currentText(), u"薄膜"_s);
        DataGrid* list = w->materialList();
        const int row = list->model()->findRow(u"物料编号"_s, kBopp);
        QVERIFY(row >= 0);
        doubleClickCell(list, row, u"物料描述"_s);
        QCOMPARE(w->input(u"物料描述"_s)->text(), u"BOPP膜"_s);
        QCOMPARE(w->input(u"实有库存"_s)->text(), u"3.000"_s);

        QLineEdit* quantity = w->input(u"实有库存"_s);
        quantity->selectAll();
        QTest::keyClicks(quantity, u"12"_s);
        QTest::keyClick(quantity, Qt::Key_Return); // on to 平均成本
        QLineEdit* cost = w->input(u"平均成本"_s);
        QCOMPARE(QApplication::focusWidget(), cost);
        cost->selectAll();
        QTest::keyClicks(cost, u"3.25"_s);
        QTest::keyClick(cost, Qt::Key_Return);
        QCOMPARE(w->input(u"库存成本"_s)->text(), u"39.00"_s);
        saveShot(w, u"库存初始化"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(t.prompts().last(), u"库存信息设置成功! 可以设置其他物料!"_s);
        QCOMPARE(num(t.db(), u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {kBopp}), 12.0);
        QCOMPARE(num(t.db(), u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {kBopp}), 39.0);
        QCOMPARE(num(t.db(), u"SELECT 在途库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {kBopp}), 5.0);
        QVERIFY(w->input(u"物料编号"_s)->text().isEmpty());
        QCOMPARE(list->model()->value(list->model()->findRow(u"物料编号"_s, kBopp), u"实有库存"_s).toDouble(),
                 12.0);
    }

    // 格式导出, the sheet filled, 数据导入 after Yes to the warning, a
    // quantity corrected in the grid, 保存.
    void openingTemplateImportedAndSaved() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = openWindow<SheetImportWindow>(host, u"Sys_InitLibBeginForm"_s, u"期初库存导入"_s);
        QVERIFY(w);
        const QString path = t.tempDir() + u"/期初库存.xlsx"_s;
        fillTemplate(t, w, path,
                     {{kBopp, u"BOPP膜"_s, u"0.03*520"_s, u"公斤"_s, 10.0, 2.5},
                      {u"1800109999"_s, u"无此物料"_s, QVariant(), QVariant(), 1.0, 1.0}});

        const QStringList said = importFile(t, w, path);
        QCOMPARE(t.prompts().said.first().caption, u"警告信息"_s);
        QCOMPARE(said, (QStringList{u"您真的要进行数据导入操作吗？"_s,
                                    u"导入的Excel表中物料编号:=1800109999 不存在于物料信息表中,不能导入!"_s,
                                    OpeningStockService::openingImportedMessage()}));
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        QVERIFY(!w->button(u"数据导入"_s)->isEnabled());
        typeIntoCell(w->grid(), 0, u"库存数量"_s, u"12"_s);
        saveShot(w, u"期初库存导入"_s);

        click(w, u"保存"_s);
        QCOMPARE(num(t.db(), u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {kBopp}), 12.0);
        QCOMPARE(num(t.db(), u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {kBopp}), 30.0);
        QCOMPARE(num(t.db(), u"SELECT 当时库存 FROM Lib_库存变动表 WHERE 类型编号 = '999'"_s), 12.0);
        QCOMPARE(w->grid()->model()->rowCount(), 0);
        QVERIFY(w->button(u"数据导入"_s)->isEnabled());
    }

    // The warehouse data import: the category and the warehouse first, then
    // the filled template; 保存资料 creates the materials.
    void articlesTemplateImportedAndSaved() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = openWindow<SheetImportWindow>(host, u"Bas_InitFactoryInfoForm"_s, u"仓库数据导入"_s);
        QVERIFY(w);
        QCOMPARE(w->hintText(), u"请双击选择物料类别和物料所在仓库，然后导入该类别物料的仓库数据！"_s);
        click(w, u"数据导入"_s);
        QCOMPARE(t.prompts().last(), u"请先选择物品类别，再导入仓库物品资料!"_s);
        QCOMPARE(QApplication::focusWidget(), w->categoryEdit());

        const QString path = t.tempDir() + u"/仓库资料.xlsx"_s;
        fillTemplate(t, w, path,
                     {{u"CPP膜"_s, u"0.03*600"_s, u"公斤"_s, 20.0, 4.5, 500.0, 10.0, u"6901"_s},
                      {u"BOPP膜"_s, QVariant(), u"公斤"_s, 1.0, 1.0}});
        pickFirst(host, w->categoryEdit(), u"Pub_ListMaterSortForm"_s, u"类别编号"_s);
        QVERIFY(activate(w));
        pickFirst(host, w->warehouseEdit(), u"Pub_ListLibBoxForm"_s, u"仓库编号"_s);
        QVERIFY(activate(w));
        QCOMPARE(w->categoryEdit()->idStr(), u"001"_s);
        QCOMPARE(w->warehouseEdit()->idStr(), u"1801"_s);

        QCOMPARE(importFile(t, w, path),
                 (QStringList{u"您真的要进行数据导入操作吗？"_s,
                              u"导入的Excel表中名称:=BOPP膜 的物品已存在于物料信息表中,不能导入!"_s,
                              OpeningStockService::articlesImportedMessage()}));
        QCOMPARE(w->grid()->model()->value(0, u"物品编号"_s).toString(), u"1800100028"_s);
        QVERIFY(!w->categoryEdit()->isEnabled());

        click(w, u"保存资料"_s);
        QCOMPARE(t.prompts().last(), u"仓库资料保存成功!"_s);
        QCOMPARE(
            t.db().scalar(u"SELECT 物料描述 FROM Bas_物料信息表 WHERE 物料编号 = '1800100028'"_s).toString(),
            u"CPP膜"_s);
        QCOMPARE(num(t.db(), u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = '1800100028'"_s), 90.0);
        QCOMPARE(w->grid()->model()->rowCount(), 0);
        QVERIFY(w->categoryEdit()->idStr().isEmpty());
        QVERIFY(w->button(u"数据导入"_s)->isEnabled());
    }
};

TARVIK_TEST_MAIN(TestOpeningStockWindows)
#include "tst_opening_stock_windows.moc"
