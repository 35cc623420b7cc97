// Stocktaking as a storekeeper does it: the count sheet of a warehouse
// clicked in the list and printed from the preview; the differences entered
// with the material picker and typed into the grid, saved with Ctrl+S and
// printed; the query opening the stored note.
//
// With TARVIK_SHOTS (or TARVIK_SHOTS_DIR) set to a folder, the count sheet
// and the difference note are saved there as PDFs and the entry window as a
// picture.

#include "basic/ui/BasicUiTest.h"
#include "core/Rights.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/PreviewInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"
#include "warehouse/Stocktaking.h"
#include "warehouse/ui/StocktakingWindows.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerWarehouseWindows(WindowRegistry&);
} // namespace tarvik

namespace {

// M1 (20 worth 160) and M2 (0 worth 2) in 原料仓 1801; M3 never received;
// M4 (7) in 成品仓 1802.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 仓库用途, 默认标志, 盘点标志, 机构编号) VALUES "
            u"('1801', '原料仓', '原材料', 0, 0, '18'), ('1802', '成品仓', '成品', 1, 0, '18')"_s);
    const QList<QStringList> materials{{u"M1"_s, u"BOPP印刷膜"_s, u"1801"_s},
                                       {u"M2"_s, u"PE热封膜"_s, u"1801"_s},
                                       {u"M3"_s, u"油墨"_s, u"1801"_s},
                                       {u"M4"_s, u"食品包装袋"_s, u"1802"_s}};
    for (const QStringList& m : materials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '公斤', ?, '18')"_s,
                {m[0], m[1], m[2]});
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) VALUES "
            u"('18', '1801', 'M1', 20, 160, 8), ('18', '1801', 'M2', 0, 2, 0), ('18', '1802', 'M4', 7, 70, 10)"_s);
}

double num(Database& db, const QString& sql) { return db.scalar(sql).toDouble(); }

struct Host : WindowTestHost {
    explicit Host(AppContext& ctx) : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerWarehouseWindows}) {}
};

QString shotsDir() {
    const QString dir = qEnvironmentVariable("TARVIK_SHOTS");
    return dir.isEmpty() ? qEnvironmentVariable("TARVIK_SHOTS_DIR") : dir;
}

// Presses 打印 and, in the preview it opens, 另存为PDF; returns the PDF's
// text (kept as `name`.pdf in the shots folder when one is set).
QString printFromPreview(DataWindow* w, TestDb& t, const QString& name) {
    const QString path = t.tempDir() + u"/"_s + name + u".pdf"_s;
    t.prompts().fileAnswers.enqueue(path);
    savePreviewAsPdf();
    click(w, u"打印"_s);
    if (const QString dir = shotsDir(); !dir.isEmpty() && QDir().mkpath(dir))
        QFile::copy(path, dir + u"/"_s + name + u".pdf"_s);
    return pdfText(path);
}

} // namespace

class TestStocktakingWindows : public QObject {
    Q_OBJECT
private slots:
    // The window opens on the first warehouse's stock; a click on another
    // lists its stock, which 打印 prints as the count sheet.
    void countSheetOfTheClickedWarehouse() {
        TestDb t;
        seed(t.db());
        CountSheetWindow w(t.ctx());
        w.setWindowTitle(StocktakingService::countFunction());
        QVERIFY(activate(&w));
        QCOMPARE(column(w.warehouses(), u"仓库名称"_s), (QStringList{u"原料仓"_s, u"成品仓"_s}));
        QCOMPARE(column(w.stock(), u"物料编号"_s), (QStringList{u"M1"_s, u"M2"_s}));
        clickCell(w.warehouses(), 1, u"仓库名称"_s);
        QCOMPARE(column(w.stock(), u"物料描述"_s), QStringList{u"食品包装袋"_s});
        clickCell(w.warehouses(), 0, u"仓库名称"_s);
        RowModel* stock = w.stock()->model();
        QCOMPARE(stock->data(stock->index(0, stock->columnIndex(u"实有库存"_s)), Qt::DisplayRole).toString(), u"20.000"_s);
        const QString text = printFromPreview(&w, t, u"count-sheet"_s);
        for (const QString& s : {u"盘点表"_s, u"仓库：原料仓"_s, u"BOPP印刷膜"_s, u"PE热封膜"_s, u"20.000"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text + t.prompts().texts().join(u"|"_s)));
        QVERIFY(!text.contains(u"食品包装袋"_s));

        // 打印 asks for its right first.
        t.addUser(u"180002"_s, u"李四"_s, {{StocktakingService::countFunction(), u"新建"_s}});
        t.actAs(u"180002"_s);
        t.prompts().clear();
        click(&w, u"打印"_s);
        QCOMPARE(t.prompts().texts(), QStringList{noRightMessage()});
    }

    // A note entered by hand: Ctrl+N, the counter typed, materials picked
    // (one twice and one never received are refused), differences and a
    // price typed, Ctrl+S; the stock moves; the note prints.
    void differencesEnteredSavedAndPrinted() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        StocktakingWindow w(t.ctx(), StocktakingWindow::Mode::Entry);
        w.setWindowTitle(StocktakingService::entryFunction());
        w.setHost(&host);
        QVERIFY(activate(&w));
        click(&w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请新建一张新单盘点差异再保存!"_s);
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w.isNew());
        QCOMPARE(w.documentNo(), u"18CL20261213001"_s);
        auto* counter = w.findChild<QLineEdit*>(u"盘点员"_s);
        QCOMPARE(QApplication::focusWidget(), counter);
        QCOMPARE(w.findChild<QLineEdit*>(u"仓管员"_s)->text(), t.ctx().operatorName());
        typeChinese(counter, u"王强"_s);

        const auto pick = [&](const QString& material) {
            QVERIFY(activate(&w));
            doubleClickEmptyArea(w.detail());
            auto* picker = host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s);
            QVERIFY(picker);
            doubleClickCell(picker->grid(), picker->grid()->model()->findRow(u"物料编号"_s, material), u"物料编号"_s);
        };
        pick(u"M1"_s);
        pick(u"M1"_s);
        QCOMPARE(t.prompts().last(), u"该项物料已经存在, 不能重复选择!"_s);
        pick(u"M3"_s);
        QCOMPARE(t.prompts().last(), u"该项物料从来没有入过仓库, 不能做盘盈盘损!"_s);
        pick(u"M2"_s);
        QVERIFY(activate(&w));
        RowModel* lines = w.detail()->model();
        QCOMPARE(column(w.detail(), u"物料编号"_s), (QStringList{u"M1"_s, u"M2"_s}));
        QCOMPARE(lines->value(0, u"仓库编号"_s).toString(), u"1801"_s);
        QCOMPARE(lines->value(0, u"单价"_s).toDouble(), 8.0);
        typeIntoCell(w.detail(), 0, u"入库数量"_s, u"-3"_s);
        typeIntoCell(w.detail(), 1, u"入库数量"_s, u"4"_s);
        typeIntoCell(w.detail(), 1, u"单价"_s, u"9.5"_s);
        QCOMPARE(w.detail()->footerText(u"金额合计"_s), u"14.00"_s);
        saveShot(&w, u"stocktaking-entry"_s);

        QVERIFY(activate(&w));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QVERIFY(t.prompts().saidText(StocktakingService::savedMessage()));
        Database& db = t.db();
        QCOMPARE(db.scalar(u"SELECT 盘点员 FROM Lib_盘点单主表"_s).toString(), u"王强"_s);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 17.0);
        QCOMPARE(num(db, u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 136.0);
        QCOMPARE(num(db, u"SELECT 平均成本 FROM Lib_库存信息表 WHERE 物料编号 = 'M2'"_s), 10.0);

        const QString text = printFromPreview(&w, t, u"stocktaking-note"_s);
        for (const QString& s : {w.documentNo(), u"盘点差异单"_s, u"王强"_s, u"PE热封膜"_s, u"-3.000"_s, u"14.00"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text + t.prompts().texts().join(u"|"_s)));
    }

    // The query lists the stored notes of the last ten days; a double-click
    // opens the display with the note's lines.
    void queryOpensTheDisplay() {
        TestDb t;
        seed(t.db());
        StocktakingNote n;
        n.date = QDate(2026, 12, 12);
        n.counter = u"王强"_s;
        StocktakingLine l;
        l.warehouse = u"1801"_s;
        l.material = u"M1"_s;
        l.unit = u"公斤"_s;
        l.difference = -2;
        l.price = 5;
        n.lines = {l};
        const ResultOf<QString> no = StocktakingService(t.ctx()).save(n);
        QVERIFY2(no, qPrintable(no.message()));

        Host host(t.ctx());
        StocktakingFindWindow find(t.ctx());
        find.setWindowTitle(StocktakingService::findFunction());
        find.setHost(&host);
        QVERIFY(activate(&find));
        QCOMPARE(column(find.result(), u"盘点单号"_s), QStringList{no.value()});
        doubleClickCell(find.result(), 0, u"盘点员"_s);
        auto* show = host.window<StocktakingWindow>(u"Lib_ShowCheckLibNoteForm"_s);
        QVERIFY(show);
        QCOMPARE(show->documentNo(), no.value());
        QCOMPARE(show->findChild<QLineEdit*>(u"盘点员"_s)->text(), u"王强"_s);
        QCOMPARE(column(show->detail(), u"物料名称"_s), QStringList{u"BOPP印刷膜"_s});
        QCOMPARE(show->detail()->footerText(u"金额合计"_s), u"-10.00"_s);
        QVERIFY(!show->isNew());
    }
};

TARVIK_TEST_MAIN(TestStocktakingWindows)
#include "tst_stocktaking_windows.moc"
