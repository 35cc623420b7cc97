/*
 * Tests the product process sheet service against a fresh test database. It covers saving a sheet
 * with its material row, BOM and pictures, creating new products and missing components, and
 * refusing BOM loops, the 查看 window and missing rights. It also covers searching, removing and
 * printing. Most tests seed organisation 18 with seed(), build a SheetDocument from bagSheet() and
 * line(), save it through SheetEntryService under one of its window captions, then read the rows
 * back with rows() or direct queries. The caption passed to save, remove and print chooses the
 * window the call acts for. demoSheets instead checks the sheets the demo seeding writes.
 */
#include "core/DemoPlant.h"
#include "core/Transaction.h"
#include "core/report/Renderer.h"
#include "production/SheetEntry.h"
#include "support/PdfText.h"
#include "support/TestMain.h"


using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Codes are organisation 18, then the category, then a five-digit serial: 18 + 101 + 00001 here.
// The product that newProduct creates and the CPP film that savedTwice creates follow the same
// pattern.
const QString kBag = u"1810100001"_s;
const QString kFilm = u"1820100001"_s;

// Organisation 18: categories 101 (bags) and 201 (films), warehouse 1801
// (default when `defaultWarehouse`), a client, one bag and one film.
void seed(TestDb& t, bool defaultWarehouse = true) {
    Database& db = t.db();
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 默认标志, 盘点标志, 机构编号) VALUES ('1801', '成品仓', ?, 0, '18')"_s,
            {defaultWarehouse ? 1 : 0});
    for (const auto& [code, name] : {std::pair{u"101"_s, u"包装袋"_s}, std::pair{u"201"_s, u"薄膜"_s}, std::pair{u"301"_s, u"油墨"_s}})
        db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES (?, ?, '18')"_s, {code, name});
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '华南食品有限公司', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 仓库编号, 机构编号) "
            u"VALUES (?, '三边封自立袋', '200*300', '个', '个', '101', '1801', '18')"_s, {kBag});
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 仓库编号, 机构编号) "
            u"VALUES (?, 'BOPP光膜', '0.02*1000', 'kg', 'kg', '201', '1801', '18')"_s, {kFilm});
}

// Loss rate is fixed at 0.03. Category and warehouse are filled only when a category is given, as
// for the CPP film line that has no material row yet.
SheetBomLine line(const QString& description, const QString& size, double quantity, const QString& category = {}) {
    SheetBomLine l;
    l.partName = u"印刷层"_s;
    l.description = description;
    l.size = size;
    l.unit = u"kg"_s;
    l.quantity = quantity;
    l.lossRate = 0.03;
    l.category = category;
    l.warehouse = category.isEmpty() ? QString() : u"1801"_s;
    return l;
}

// The first BOM line matches the seeded film by description and size. The second, CPP镀铝膜 in
// category 201, does not exist yet. The quantity 0.123456789 shows the rounding to 8 decimals on
// save.
SheetDocument bagSheet() {
    SheetDocument d;
    d.sheet.product = kBag;
    d.sheet.engineer = u"李工"_s;
    d.sheet.approver = u"王审批"_s;
    d.sheet.unitWeight = 0.125;
    d.sheet.process.setText(u"材质"_s, u"BOPP/CPP"_s);
    d.sheet.process.setText(u"版棍位置"_s, u"A-12"_s);
    d.sheet.process.setText(u"复合方式"_s, u"干式复合"_s);
    d.client = u"KH001"_s;
    d.name = u"三边封自立袋"_s;
    d.size = u"200*300"_s;
    d.barcode = u"6901234567890"_s;
    d.unit = u"个"_s;
    d.remark = u"食品级"_s;
    d.bom = {line(u"BOPP光膜"_s, u"0.02*1000"_s, 0.123456789), line(u"CPP镀铝膜"_s, u"0.025*1000"_s, 0.0125, u"201"_s)};
    return d;
}

// Counts a table's rows for one product, by default the seeded bag.
int rows(TestDb& t, const QString& table, const QString& product = kBag) {
    return t.db().scalar(u"SELECT COUNT(*) FROM %1 WHERE 物料编号 = ?"_s.arg(table), {product}).toInt();
}

} // namespace

class TestSheetEntry : public QObject {
    Q_OBJECT
private slots:
    // Saved twice: one sheet row, BOM rows = grid rows, the material row
    // written, a missing component created in its category, 数量 to 8 decimals.
    void savedTwice() {
        TestDb t;
        seed(t);
        SheetEntryService svc(t.ctx());
        const SheetDocument d = bagSheet();
        // The second save must replace, not add, so the counts below stay at one sheet row and two
        // BOM rows.
        for (int i = 0; i < 2; ++i) {
            const auto saved = svc.save(SheetEntryService::editCaption(), d);
            QVERIFY2(saved, qPrintable(saved.message()));
            QCOMPARE(saved.value(), kBag);
        }
        QCOMPARE(rows(t, u"Bas_产品工艺子表"_s), 1);
        QCOMPARE(rows(t, u"Bas_物料BOM表"_s), 2);
        // 0.123456789 is kept to 8 decimals as 0.12345679.
        QCOMPARE(t.db().scalar(u"SELECT 数量 FROM Bas_物料BOM表 WHERE 子物料号 = ?"_s, {kFilm}).toDouble(), 0.12345679);
        // The CPP film did not exist: created once, in category 201, numbered after the BOPP film.
        QCOMPARE(t.db().scalar(u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 物料描述 = 'CPP镀铝膜'"_s).toString(),
                 u"1820100002"_s);
        // Process data 材质 and 版棍位置 land in the material row's 材质 and 存放位置, unitWeight in 成本价, and
        // the document's client, barcode and remark in their columns.
        Query m(t.db(), u"SELECT 客户编号, 条形码, 材质, 备注, 存放位置, 成本价 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
        m.bind(kBag).exec();
        QVERIFY(m.next());
        QCOMPARE(m.text(0), u"KH001"_s);
        QCOMPARE(m.text(1), u"6901234567890"_s);
        QCOMPARE(m.text(2), u"BOPP/CPP"_s);
        QCOMPARE(m.text(3), u"食品级"_s);
        QCOMPARE(m.text(4), u"A-12"_s);
        QCOMPARE(m.num(5), 0.125);
        // Saving under the edit caption gives the 修改 prompt.
        QCOMPARE(t.prompts().last(), u"修改产品工艺单保存成功!"_s);

        const std::optional<SheetDocument> back = svc.load(kBag);
        QVERIFY(back);
        QCOMPARE(back->clientName, u"华南食品有限公司"_s);
        QCOMPARE(back->sheet.engineer, u"李工"_s);
        QCOMPARE(back->sheet.process.text(u"复合方式"_s), u"干式复合"_s);
        QCOMPARE(back->bom.size(), 2);
        QCOMPARE(back->bom[0].component, kFilm);
        QCOMPARE(back->bom[0].partName, u"印刷层"_s);
        QCOMPARE(back->bom[1].description, u"CPP镀铝膜"_s);
    }

    // 图一 of exactly 400 KB is stored, one byte more refused with nothing
    // written; 图二, never loaded by the window, survives.
    void pictures() {
        TestDb t;
        seed(t);
        // 图二 is written straight into the table, so a save that rewrote the whole picture row
        // would lose it.
        const QByteArray second(1000, 'b');
        t.db().exec(u"INSERT INTO Bas_物料信息子表 (物料编号, 图二) VALUES (?, ?)"_s, {kBag, second});
        SheetEntryService svc(t.ctx());
        SheetDocument d = bagSheet();
        // 409601 bytes is one past 400 × 1024 = 409600, the largest picture stored.
        d.picture = QByteArray(409601, 'x');
        const auto refused = svc.save(SheetEntryService::editCaption(), d);
        QVERIFY(!refused);
        QCOMPARE(refused.message(), u"您打开的图片文件大于400KB，不允许保存！"_s);
        QCOMPARE(rows(t, u"Bas_产品工艺子表"_s), 0);
        QCOMPARE(rows(t, u"Bas_物料BOM表"_s), 0);

        d.picture = QByteArray(409600, 'x');
        d.drawing = MaterialDrawing{u"C:\\图纸\\自立袋.dwg"_s, "DWG"};
        QVERIFY(svc.save(SheetEntryService::editCaption(), d));
        Query q(t.db(), u"SELECT 图一, 图二, 图四, 图四路径 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s);
        q.bind(kBag).exec();
        QVERIFY(q.next());
        QCOMPARE(q.blob(u"图一"_s).size(), 409600);
        QCOMPARE(q.blob(u"图二"_s), second);
        QCOMPARE(q.blob(u"图四"_s), QByteArray("DWG"));
        // Only the file name of the drawing's path is stored, without the folders.
        QCOMPARE(q.text(u"图四路径"_s), u"自立袋.dwg"_s);
        QCOMPARE(svc.load(kBag)->sheet.drawingName, u"自立袋.dwg"_s);
        // The saved picture row is the one already there, not a second row.
        QCOMPARE(rows(t, u"Bas_物料信息子表"_s), 1);
    }

    // "新产品": a category's first product ends 00001, an existing name and
    // size is reused, no default warehouse refuses; checks write nothing.
    void newProduct() {
        TestDb t;
        // No default warehouse, so a new product cannot be placed yet.
        seed(t, false);
        SheetEntryService svc(t.ctx());
        SheetDocument d = bagSheet();
        d.newProduct = true;
        d.sheet.product.clear();
        d.name = u"八边封茶叶袋"_s;
        d.bom = {line(u"BOPP光膜"_s, u"0.02*1000"_s, 0.5)};
        // With no category the first save is refused before anything else is checked.
        d.category.clear();
        auto r = svc.save(SheetEntryService::entryCaption(), d);
        QCOMPARE(r.message(), u"新产品信息，请选择物料类别再进行保存!"_s);
        // Category 102 is not among the seeded ones; the save is now refused for the missing
        // default warehouse.
        d.category = u"102"_s;
        r = svc.save(SheetEntryService::entryCaption(), d);
        QVERIFY(!r);
        QVERIFY(r.message().contains(u"默认仓库"_s));
        // Still only the seeded bag and film: the refused saves created no product.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Bas_物料信息表"_s).toInt(), 2);

        t.db().exec(u"UPDATE Bas_仓库信息表 SET 默认标志 = 1"_s);
        r = svc.save(SheetEntryService::entryCaption(), d);
        QVERIFY2(r, qPrintable(r.message()));
        // 18 + category 102 + 00001, the first product of that category.
        QCOMPARE(r.value(), u"1810200001"_s);
        QCOMPARE(t.db().scalar(u"SELECT 物料类型 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {r.value()}).toString(),
                 u"成品"_s);
        QCOMPARE(t.db().scalar(u"SELECT 仓库编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {r.value()}).toString(),
                 u"1801"_s);
        QCOMPARE(rows(t, u"Bas_物料BOM表"_s, r.value()), 1);
        QCOMPARE(t.prompts().last(), u"新建的产品工艺单保存成功!"_s);

        // The bag that exists already (name and size) is reused.
        d.name = u"三边封自立袋"_s;
        // The name together with the size 200*300, still set from bagSheet, matches the seeded
        // bag.
        d.category = u"101"_s;
        r = svc.save(SheetEntryService::entryCaption(), d);
        QCOMPARE(r.value(), kBag);
        // Two seeded rows plus 1810200001; reusing the bag added none.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Bas_物料信息表"_s).toInt(), 3);
    }

    // A sheet whose BOM holds its own product, directly or further down, is
    // refused and writes nothing.
    void loopRefused() {
        TestDb t;
        seed(t);
        // The film's own BOM already holds the bag, so any bag BOM holding the film closes a loop
        // one level down.
        t.db().exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率) VALUES ('18', ?, ?, 1, 0)"_s,
                    {kFilm, kBag});
        SheetEntryService svc(t.ctx());
        for (const QString& description : {u"三边封自立袋"_s, u"BOPP光膜"_s}) {
            SheetDocument d = bagSheet();
            // First pass: the bag itself, a direct loop. Second pass: the film, an indirect loop.
            d.bom = {line(description, description == u"BOPP光膜"_s ? u"0.02*1000"_s : u"200*300"_s, 1)};
            const auto r = svc.save(SheetEntryService::editCaption(), d);
            QVERIFY(!r);
            QVERIFY2(r.message().contains(u"循环"_s), qPrintable(r.message()));
            QCOMPARE(rows(t, u"Bas_产品工艺子表"_s), 0);
            QCOMPARE(rows(t, u"Bas_物料BOM表"_s), 0);
        }
    }

    // Only 查看's never-saving window and the rights gate stop a save.
    void readOnlyAndRights() {
        TestDb t;
        seed(t);
        // The 查看 window refuses every save.
        QVERIFY(!SheetEntryService(t.ctx()).save(SheetEntryService::viewCaption(), bagSheet()));
        // This user's only right on the edit window is 打印, so saving there is refused.
        t.addUser(u"180009"_s, u"赵六"_s, {{SheetEntryService::editCaption(), u"打印"_s}});
        t.actAs(u"180009"_s);
        QVERIFY(!SheetEntryService(t.ctx()).save(SheetEntryService::editCaption(), bagSheet()));
        QCOMPARE(rows(t, u"Bas_产品工艺子表"_s), 0);
    }

    // The find window's criteria are values, matched literally.
    void search_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The quote and comment marks must match as characters, so nothing is found.
        QTest::newRow("injection") << u"产品名称"_s << u"' OR 1=1 --"_s << QStringList{};
        // % and _ are literal: 100% finds only 100%袋, and a_b finds a_b袋 but not axb袋.
        QTest::newRow("percent") << u"产品名称"_s << u"100%"_s << QStringList{u"1810100003"_s};
        QTest::newRow("underscore") << u"产品名称"_s << u"a_b"_s << QStringList{u"1810100002"_s};
        QTest::newRow("material") << u"材料"_s << u"CPP"_s << QStringList{kBag, u"1810100002"_s, u"1810100003"_s};
        QTest::newRow("sheet column") << u"复合方式"_s << u"干式"_s << QStringList{kBag, u"1810100002"_s, u"1810100003"_s};
        QTest::newRow("all") << u"产品名称"_s << QString() << QStringList{kBag, u"1810100002"_s, u"1810100003"_s, u"1810100004"_s};
    }
    void search() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestDb t;
        seed(t);
        SheetEntryService svc(t.ctx());
        const QStringList names{u"三边封自立袋"_s, u"a_b袋"_s, u"100%袋"_s, u"axb袋"_s};
        for (int i = 0; i < names.size(); ++i) {
            SheetDocument d = bagSheet();
            // Products 1810100001 to 1810100004. The later three get material rows first, because
            // the seed creates only the bag.
            d.sheet.product = u"18101%1"_s.arg(i + 1, 5, 10, QLatin1Char('0'));
            d.name = names[i];
            d.bom.clear();
            // The fourth product has empty process data, which is why the material and
            // sheet-column rows leave it out.
            if (i == 3) d.sheet.process = ProcessData();
            if (i > 0)
                t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 仓库编号, 机构编号) "
                            u"VALUES (?, ?, '1', '个', '个', '101', '1801', '18')"_s,
                            {d.sheet.product, names[i]});
            QVERIFY(svc.save(SheetEntryService::editCaption(), d));
        }
        QStringList got;
        // Empty category and client filters match every product.
        for (const SheetListRow& r : svc.find({}, {}, column, text)) got << r.product;
        QCOMPARE(got, found);
        // No sheet's product is in category 201.
        QCOMPARE(svc.find(u"201"_s, {}, column, text).size(), 0);
        // Every product belongs to client KH001, so the 华南 filter returns the same number of rows.
        QCOMPARE(svc.find({}, u"华南"_s, column, text).size(), found.size());
    }

    // Deleting keeps material and BOM.
    void removeKeepsBom() {
        TestDb t;
        seed(t);
        SheetEntryService svc(t.ctx());
        QVERIFY(svc.save(SheetEntryService::editCaption(), bagSheet()));
        QVERIFY(svc.remove(SheetEntryService::editCaption(), kBag));
        QCOMPARE(rows(t, u"Bas_产品工艺子表"_s), 0);
        // Removing drops only the sheet row; the two BOM rows and the material row stay.
        QCOMPARE(rows(t, u"Bas_物料BOM表"_s), 2);
        QCOMPARE(rows(t, u"Bas_物料信息表"_s), 1);
    }

    void printsToPdf() {
        TestDb t;
        seed(t);
        // The organisation name is expected in the printed heading.
        t.session().organName = u"塔维克软包装有限公司"_s;
        SheetEntryService svc(t.ctx());
        QVERIFY(svc.save(SheetEntryService::editCaption(), bagSheet()));
        const ResultOf<RenderedReport> out = svc.print(SheetEntryService::entryCaption(), kBag);
        QVERIFY2(out, qPrintable(out.message()));
        const QString path = t.tempDir() + u"/产品工艺单.pdf"_s;
        QVERIFY(writePdf(out.value(), path));
        const QString text = pdfText(path);
        for (const QString& s : {u"塔维克软包装有限公司"_s, u"产品工艺单"_s, kBag, u"三边封自立袋"_s, u"华南食品有限公司"_s,
                                 u"BOPP/CPP"_s, u"A-12"_s, u"干式复合"_s, u"李工"_s, u"王审批"_s})
            QVERIFY2(text.contains(s), qPrintable(s));
    }

    // The demo plant's sheets: each bag with its own client, a picture, and
    // its BOM kept with the part roles.
    void demoSheets() {
        TestDb t;
        DemoContext demo{t.ctx()};
        // The demo seeding runs in one transaction, committed before the checks read the rows.
        Transaction tx(t.db());
        seedBasicDemo(demo);
        // BOM rows are counted between the two seeding steps; the last check shows the production
        // demo adds none.
        const int bomRows = t.db().scalar(u"SELECT COUNT(*) FROM Bas_物料BOM表"_s).toInt();
        seedProductionDemo(demo);
        tx.commit();
        const auto n = [&](const QString& sql) { return t.db().scalar(sql).toInt(); };
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_产品工艺子表"_s), 4);
        QCOMPARE(n(u"SELECT COUNT(DISTINCT m.客户编号) FROM Bas_产品工艺子表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                   u"JOIN Bas_客户信息表 c ON c.客户编号 = m.客户编号"_s),
                 4);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_物料信息子表 WHERE 图一 IS NOT NULL"_s), 4);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_物料BOM表"_s), bomRows);
        // Two BOM rows keep the part role 袋身.
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_物料BOM表 WHERE 部件名称 = '袋身'"_s), 2);
    }
};

TARVIK_TEST_MAIN(TestSheetEntry)
#include "tst_sheet_entry.moc"
