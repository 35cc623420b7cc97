// The stock query, the stock alarm and the warehouse comparison as a
// storekeeper uses them: a warehouse chosen, a text typed and Enter, a title
// clicked twice, a row double-clicked, the list exported; the alarm's box
// unticked; a product picked and a quantity typed.
//
// With TARVIK_SHOTS set to a folder, the stock query and the alarm are saved
// there as pictures.

#include "basic/ui/BasicUiTest.h"
#include "basic/ui/MaterialWindows.h"
#include "core/sheet/SheetReader.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"
#include "warehouse/StockQueries.h"
#include "warehouse/ui/StockQueryWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerWarehouseWindows(WindowRegistry&);
} // namespace tarvik

namespace {

// Two warehouses; M1 in both, M2 a hair under its minimum, M3 over its
// maximum; a product P1 of two components (C1 short, C2 in stock).
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18'), ('1802', '成品仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '原料', '18')"_s);
    const QList<QVariantList> materials{{u"M1"_s, u"BOPP印刷膜"_s, u"0.03*520"_s}, {u"M2"_s, u"PE热封膜"_s, u"0.05*600"_s},
                                        {u"M3"_s, u"食品包装袋"_s, u"20*30"_s},    {u"P1"_s, u"复合袋"_s, u"30*40"_s},
                                        {u"C1"_s, u"镀铝膜"_s, u"0.012"_s},        {u"C2"_s, u"胶水"_s, u"20KG"_s}};
    for (const QVariantList& m : materials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 条形码, 机构编号) "
                u"VALUES (?, ?, ?, '公斤', '公斤', '101', ?, '18')"_s,
                m + QVariantList{u"69"_s + m.first().toString()});
    const QList<QVariantList> rows{{u"1801"_s, u"M1"_s, 10, 12.5, 15, 1000}, {u"1802"_s, u"M1"_s, 3, 10, 0, 1000},
                                   {u"1801"_s, u"M2"_s, 14.99995, 2, 15, 1000}, {u"1802"_s, u"M3"_s, 200, 1.5, 10, 150},
                                   {u"1801"_s, u"C1"_s, 100, 3, 0, 1000},       {u"1801"_s, u"C2"_s, 500, 0.5, 0, 1000}};
    for (const QVariantList& r : rows)
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 平均成本, 最低库存量, 最高库存量, 库存成本) "
                u"VALUES ('18', ?, ?, ?, ?, ?, ?, 0)"_s,
                r);
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率) VALUES ('18', 'P1', 'C1', 2, 0.05), "
            u"('18', 'P1', 'C2', 1.5, 0.04)"_s);
}

struct Host : WindowTestHost {
    explicit Host(AppContext& ctx) : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerWarehouseWindows}) {}
    template <class W> W* menu(const QString& kind, const QString& caption) {
        auto* w = qobject_cast<W*>(openWindow(kind, caption));
        [&] { QVERIFY(w && activate(w)); }();
        return w;
    }
};

QStringList keysOf(DataGrid* grid) {
    QStringList out;
    for (int r : grid->rowsInViewOrder())
        out << grid->model()->value(r, u"物料编号"_s).toString() + u'@' + grid->model()->value(r, u"仓库名称"_s).toString();
    return out;
}

void clickTitle(DataGrid* grid, const QString& column) {
    QHeaderView* h = grid->view()->horizontalHeader();
    const int section = grid->model()->columnIndex(column);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
}

// Chooses an item of a closed combo box with the arrow keys, as a user does.
void chooseByKeys(QComboBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

} // namespace

class TestStockQueryWindows : public QObject {
    Q_OBJECT
private slots:
    void stockQuery() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = host.menu<StockQueryWindow>(u"Lib_FindLibValueForm"_s, u"库存物料查询"_s);
        DataGrid* grid = w->result();
        QCOMPARE(keysOf(grid).size(), 6); // every row on opening
        QCOMPARE(grid->footerText(u"实有库存"_s), u"828.000"_s);
        saveShot(w, u"stock_query"_s);

        // A warehouse chosen runs the query at once.
        chooseByKeys(w->warehouseBox(), u"成品仓"_s);
        QCOMPARE(keysOf(grid), (QStringList{u"M1@成品仓"_s, u"M3@成品仓"_s}));
        QCOMPARE(grid->footerText(u"实有库存"_s), u"203.000"_s);
        QTest::keyClick(w->warehouseBox(), Qt::Key_Delete);
        QCOMPARE(w->warehouseBox()->currentText(), QString());

        // A size typed and Enter.
        chooseByKeys(w->columnBox(), u"规格"_s);
        QTest::mouseClick(w->textEdit(), Qt::LeftButton);
        QTest::keyClicks(w->textEdit(), u"0.0"_s);
        QTest::keyClick(w->textEdit(), Qt::Key_Return);
        QCOMPARE(keysOf(grid), (QStringList{u"C1@原料仓"_s, u"M1@原料仓"_s, u"M1@成品仓"_s, u"M2@原料仓"_s}));
        QCOMPARE(grid->footerText(u"实有库存"_s), u"128.000"_s);

        // 实有库存 clicked: ascending, then descending; 单位: the default order again.
        clickTitle(grid, u"实有库存"_s);
        QCOMPARE(keysOf(grid), (QStringList{u"M1@成品仓"_s, u"M1@原料仓"_s, u"M2@原料仓"_s, u"C1@原料仓"_s}));
        clickTitle(grid, u"实有库存"_s);
        QCOMPARE(keysOf(grid), (QStringList{u"C1@原料仓"_s, u"M2@原料仓"_s, u"M1@原料仓"_s, u"M1@成品仓"_s}));
        QCOMPARE(grid->view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(grid->footerText(u"实有库存"_s), u"128.000"_s);

        // Exported in the order shown.
        const QString path = t.tempDir() + u"/stock.xlsx"_s;
        t.prompts().fileAnswers.enqueue(path);
        QTest::mouseClick(w->button(u"导出"_s), Qt::LeftButton);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|')));
        QCOMPARE(sheet.value().text(1, 1), u"(物料库存表)"_s);
        QCOMPARE(sheet.value().text(3, 0), u"仓库名称"_s);
        QCOMPARE((QStringList{sheet.value().text(4, 1), sheet.value().text(7, 1)}), (QStringList{u"C1"_s, u"M1"_s}));

        // A row double-clicked opens the material.
        doubleClickCell(grid, 1, u"物料描述"_s);
        auto* card = host.window<MaterialCardWindow>(u"Bas_ShowMaterInfoForm"_s);
        QVERIFY(card);
        QCOMPARE(card->material(), u"M2"_s);

        // Nothing listed: the double-click says so.
        QVERIFY(activate(w));
        w->textEdit()->setFocus();
        QTest::keyClick(w->textEdit(), Qt::Key_Delete);
        typeChinese(w->textEdit(), u"没有这种规格"_s);
        QTest::keyClick(w->textEdit(), Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 0);
        doubleClickEmptyArea(grid);
        QCOMPARE(t.prompts().last(), u"没有可以查看的物料信息, 请先输入条件进行查询后再进行查看!"_s);
    }

    // The hidden columns are shown from the titles' context menu; the costs
    // are offered there only to a user with 全查 on the function.
    void hiddenColumnsFromTitleMenu_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("offered");
        const QStringList counters{u"在途库存"_s, u"在产库存"_s, u"委外库存"_s};
        QTest::newRow("全查") << u"全查"_s << counters + QStringList{u"平均成本"_s, u"金额"_s};
        QTest::newRow("no 全查") << u"导出"_s << counters;
    }
    void hiddenColumnsFromTitleMenu() {
        QFETCH(QString, rights);
        QFETCH(QStringList, offered);
        TestDb t;
        seed(t.db());
        t.addUser(u"180002"_s, u"李四"_s, {{StockQueryService::stockFunction(), rights}});
        t.actAs(u"180002"_s);
        Host host(t.ctx());
        auto* w = host.menu<StockQueryWindow>(u"Lib_FindLibValueForm"_s, u"库存物料查询"_s);
        DataGrid* grid = w->result();
        const int cost = grid->model()->columnIndex(u"库存成本"_s);
        QVERIFY(grid->view()->isColumnHidden(cost));

        QHeaderView* h = grid->view()->horizontalHeader();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, h->height() / 2));
        QApplication::sendEvent(h->viewport(), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList titles;
        for (QAction* a : menu->actions()) titles << a->text();
        QCOMPARE(titles, offered);
        if (!offered.contains(u"金额"_s)) return menu->close(), void();
        // 金额 ticked: shown, with its footer sum.
        QAction* amount = menu->actions().at(offered.indexOf(u"金额"_s));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(amount).center());
        QVERIFY(!grid->view()->isColumnHidden(cost));
        QVERIFY(!grid->footerText(u"库存成本"_s).isEmpty());
    }

    // A long list opens with its first rows read; the footer sums them all.
    void longList() {
        TestDb t;
        seed(t.db());
        Query add(t.db(), u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本) "
                          u"VALUES ('18', '1802', 'C2', 1, 0)"_s);
        for (int i = 0; i < 400; ++i) add.exec();
        Host host(t.ctx());
        auto* w = host.menu<StockQueryWindow>(u"Lib_FindLibValueForm"_s, u"库存物料查询"_s);
        QVERIFY(w->result()->model()->rowCount() < 406);
        QCOMPARE(w->result()->footerText(u"实有库存"_s), u"1228.000"_s);
    }

    // Opening: M1 only (M2's 14.99995 of 15 is not short yet); 查询 with the
    // box ticked adds M2, unticked M3 above its maximum. Short rows are red.
    void alarm() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = host.menu<StockAlarmWindow>(u"Lib_AlterLibValueForm"_s, u"库存量报警"_s);
        DataGrid* grid = w->result();
        QCOMPARE(column(grid, u"物料编号"_s), QStringList{u"M1"_s});
        QTest::mouseClick(w->button(u"查询"_s), Qt::LeftButton);
        QCOMPARE(column(grid, u"物料编号"_s), (QStringList{u"M1"_s, u"M2"_s}));
        const auto red = [&](int row) {
            return grid->model()->data(grid->model()->index(row, 0), Qt::BackgroundRole).value<QBrush>().color() ==
                   QColor(Qt::red);
        };
        QVERIFY(red(0));
        QVERIFY(!red(1)); // 14.99995 is 15.000 at 3 decimals
        auto* below = w->findChild<QCheckBox*>(u"低于最低库存量"_s);
        QVERIFY(below->isChecked());
        QTest::mouseClick(below, Qt::LeftButton);
        QTest::mouseClick(w->button(u"查询"_s), Qt::LeftButton);
        QCOMPARE(column(grid, u"物料编号"_s), (QStringList{u"M1"_s, u"M2"_s, u"M3"_s}));
        saveShot(w, u"stock_alarm"_s);
    }

    // The product from the BOM picker, the quantity typed over the 0 and
    // Enter; the short component red with yellow text.
    void comparison() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = host.menu<MaterialCompareWindow>(u"Lib_MaterialCompassForm"_s, u"仓库物料比对"_s);
        QTest::mouseDClick(w->productEdit(), Qt::LeftButton);
        auto* picker = host.window<PickerWindow>(u"Pub_ListBomForm"_s);
        QVERIFY(picker);
        doubleClickCell(picker->grid(), picker->grid()->model()->findRow(u"物料编号"_s, u"P1"_s), u"物料编号"_s);
        QCOMPARE(w->productEdit()->text(), u"复合袋"_s);
        QVERIFY(activate(w));
        QCOMPARE(w->quantityEdit()->text(), u"0"_s);
        QTest::mouseClick(w->quantityEdit(), Qt::LeftButton);
        QCOMPARE(w->quantityEdit()->text(), QString());
        QTest::keyClicks(w->quantityEdit(), u"200"_s);
        QTest::keyClick(w->quantityEdit(), Qt::Key_Return);
        DataGrid* grid = w->grid();
        QCOMPARE(column(grid, u"物料编号"_s), (QStringList{u"C1"_s, u"C2"_s}));
        QCOMPARE(column(grid, u"需要数量"_s), (QStringList{u"420"_s, u"312"_s}));
        QCOMPARE(column(grid, u"差异数量"_s), (QStringList{u"-320"_s, u"188"_s}));
        const QModelIndex shortRow = grid->model()->index(0, 0);
        QCOMPARE(grid->model()->data(shortRow, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(grid->model()->data(shortRow, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::yellow));
        QCOMPARE(grid->footerText(u"成本金额"_s), u"1416.0000"_s); // the administrator sees costs
    }
};

TARVIK_TEST_MAIN(TestStockQueryWindows)
#include "tst_stock_query_windows.moc"
