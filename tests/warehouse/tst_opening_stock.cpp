// Opening stock set one material at a time and from sheets, and the
// warehouse data import that creates the materials of a sheet with their
// stock. Sheets are real .xlsx files written by the sheet writer.

#include "core/sheet/SheetWriter.h"
#include "support/TestDb.h"
#include "support/TestMain.h"
#include "warehouse/OpeningStock.h"

#include <QFile>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The organisation-19 stock row under this same number stays at 7 after every save in these tests.
const QString kBopp = u"1800100001"_s; // stock row: 3 at 2, 5 on order
// Having no stock row, this material gets one on save, taking warehouse 1801 and its limits 2 and
// 50 from the master row.
const QString kPe = u"1800100002"_s;   // no stock row

// Category 001 of organisation 18 up to …00027; organisation 19 keeps a
// stock row under the same material number that nothing here may touch.
void seed(Database& db) {
    // Warehouse 1901 belongs to organisation 19 only, so its stock row lies outside what the
    // service may read or write.
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18'), "
            u"('1901', '外厂仓', '19')"_s);
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('001', '薄膜', '18')"_s);
    // Each entry binds, in order, material number, description, minimum and maximum. The third
    // material has no stock row and holds the highest number in category 001, from which new
    // article numbers continue.
    const QList<QVariantList> materials = {
        {kBopp, u"BOPP膜"_s, 1, 100}, {kPe, u"PE膜"_s, 2, 50}, {u"1800100027"_s, u"油墨"_s, 0, 0}};
    for (const QVariantList& m : materials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 类别编号, "
                u"最低存量, "
                u"最高存量, 机构编号) VALUES (?, ?, '0.03*520', '公斤', '公斤', '1801', '001', ?, ?, '18')"_s,
                m);
    // Both stock rows share one material number and differ only in organisation and warehouse. The
    // checks on organisation 19 therefore show whether a save touched only organisation 18's row.
    db.exec(
        u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在途库存, 平均成本, 库存成本, "
        u"最低库存量, 最高库存量) VALUES ('18', '1801', ?, 3, 5, 2, 6, 1, 100), "
        u"('19', '1901', ?, 7, 0, 1, 7, 0, 0)"_s,
        {kBopp, kBopp});
}

// Shorthands for single-value queries, converting the scalar to a double or an int.
double num(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toDouble();
}
int count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

struct Stock {
    // Every field starts at -1, a value no seeded or saved row holds, so a material without a
    // stock row fails each comparison instead of matching zeros.
    double quantity = -1, onOrder = -1, cost = -1, value = -1, minimum = -1, maximum = -1;
    QString warehouse;
};
// Reads one material's stock row in one organisation, defaulting to 18. It returns the all -1
// Stock when no row matches.
Stock stock(Database& db, const QString& material, const QString& organ = u"18"_s) {
    Query q(db, u"SELECT 实有库存, 在途库存, 平均成本, 库存成本, 最低库存量, 最高库存量, 仓库编号 FROM "
                u"Lib_库存信息表 "
                u"WHERE 物料编号 = ? AND 机构编号 = ?"_s);
    q.bindAll({material, organ}).exec();
    if (!q.next()) return {};
    // Columns come back in the SELECT's order, so the braces fill the Stock fields in declaration
    // order, warehouse last.
    return {q.num(0), q.num(1), q.num(2), q.num(3), q.num(4), q.num(5), q.text(6)};
}

// Whatever an opening save writes: stock rows, journal, materials, log.
QString written(Database& db) {
    // Collects every stock row of every organisation in insertion order, then the row counts of
    // the journal, the material master and the operation log. Equal strings before and after a
    // call show that it wrote none of these.
    QStringList parts;
    Query q(
        db,
        u"SELECT 机构编号, 物料编号, 实有库存, 在途库存, 平均成本, 库存成本 FROM Lib_库存信息表 ORDER BY 序号"_s);
    q.exec();
    while (q.next())
        for (const QVariant& v : q.row())
            parts << v.toString();
    parts << QString::number(count(db, u"SELECT COUNT(*) FROM Lib_库存变动表"_s))
          << QString::number(count(db, u"SELECT COUNT(*) FROM Bas_物料信息表"_s))
          << QString::number(count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s));
    return parts.join(u'|');
}

// Writes headers and rows as an .xlsx into the test's temporary directory and returns its path. A
// failed write ends the run at once, since every later check would read a missing file.
QString writeXlsx(TestDb& t, const QString& name, const QStringList& headers,
                  const QList<QVariantList>& rows) {
    const QString path = t.tempDir() + u"/"_s + name;
    SheetExport data;
    data.headers = headers;
    data.rows = rows;
    if (!writeSheet(path, data)) qFatal("sheet not written");
    return path;
}

// An invalid QVariant, used for blank sheet cells and for entry fields the refusal cases leave
// unset.
const QVariant kEmpty;

} // namespace

// Each test builds a fresh TestDb and seeds it, so no state carries from one test to the next.
class TestOpeningStock : public QObject {
    Q_OBJECT
private slots:
    // 库存成本 is the quantity times the cost at 4 decimals; 在途库存 is what
    // the row holds at the save (another workstation raised it from 5 to 9
    // after the material was loaded); a missing row is created.
    void initialiseStock_data() {
        QTest::addColumn<QString>("material");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("onOrder");
        QTest::newRow("stored row, on order changed meanwhile") << kBopp << 12.0 << 3.25 << 39.0 << 9.0;
        // 5.5 × 2.123456 = 11.679008, kept to four decimals as 11.679. The first row gives 12 ×
        // 3.25 = 39.
        QTest::newRow("no row yet") << kPe << 5.5 << 2.123456 << 11.679 << 0.0;
    }
    void initialiseStock() {
        QFETCH(QString, material);
        QFETCH(double, quantity);
        QFETCH(double, cost);
        QFETCH(double, value);
        QFETCH(double, onOrder);
        TestDb t;
        seed(t.db());
        OpeningStockService s(t.ctx());
        const auto loaded = s.load(material, u"1801"_s);
        QVERIFY(loaded);
        QCOMPARE(loaded->onOrder, material == kBopp ? 5.0 : 0.0);
        // Simulates another workstation raising the on-order stock after the load. The save must
        // write 9, not the 5 seen at the load, while PE, which has no row, stays at 0.
        t.db().exec(u"UPDATE Lib_库存信息表 SET 在途库存 = 9 WHERE 物料编号 = ? AND 机构编号 = '18'"_s,
                    {kBopp});

        // Fields in order: material, warehouse, quantity, average cost, minimum 1 and maximum 80.
        // The saved limits come from the entry, not from the master's 100 or 50.
        OpeningEntry e{material, u"1801"_s, quantity, cost, 1, 80};
        const Result r = s.save(e);
        QVERIFY2(r, qPrintable(r.message()));
        const Stock after = stock(t.db(), material);
        QCOMPARE(after.quantity, quantity);
        QCOMPARE(after.cost, cost);
        QCOMPARE(after.value, value);
        QCOMPARE(after.onOrder, onOrder);
        QCOMPARE(after.minimum, 1.0);
        QCOMPARE(after.maximum, 80.0);
        // Exactly one journal row is expected, carrying the opening-setting type code and document
        // type, and the quantity and value just saved.
        Query j(t.db(), u"SELECT 类型编号, 单据类型, 当时库存, 库存金额, 仓库编号 FROM Lib_库存变动表"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.text(0), u"999"_s);
        QCOMPARE(j.text(1), u"期初设置"_s);
        QCOMPARE(j.num(2), quantity);
        QCOMPARE(j.num(3), value);
        QCOMPARE(j.text(4), u"1801"_s);
        QVERIFY(!j.next());
        // The log formats the quantity with three decimals, so 12 appears as 12.000.
        QCOMPARE(t.db().scalar(u"SELECT 操作内容 FROM Sys_操作流水表"_s).toString(),
                 u"库存初始化, 物料编号: "_s + material + u" 数量: "_s + QString::number(quantity, 'f', 3));
        QCOMPARE(t.prompts().last(), u"库存信息设置成功! 可以设置其他物料!"_s);
        // Organisation 19's row of the same material number keeps its 7.
        QCOMPARE(stock(t.db(), kBopp, u"19"_s).quantity, 7.0);
    }

    // Each case names both the message and the field that the failed Result points the user to.
    void initialiseRefuses_data() {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString choose = u"请选择物料, 后输入库存数量与成本价再进行保存!"_s;
        const QString enterQuantity = u"请输入库存数量, 再进行保存!"_s;
        const QString enterCost = u"请输入平均成本, 然后再进行保存!"_s;
        QTest::newRow("no material") << QString() << QVariant(1.0) << QVariant(1.0) << choose
                                     << u"物料列表"_s;
        // A number belonging to organisation 19 counts as no material chosen.
        QTest::newRow("another organisation's")
            << u"1900100001"_s << QVariant(1.0) << QVariant(1.0) << choose << u"物料列表"_s;
        // 0.0004 is refused like a missing quantity rather than accepted as a tiny positive one.
        QTest::newRow("quantity zero")
            << kBopp << QVariant(0.0004) << QVariant(1.0) << enterQuantity << u"实有库存"_s;
        QTest::newRow("no quantity") << kBopp << kEmpty << QVariant(1.0) << enterQuantity << u"实有库存"_s;
        QTest::newRow("no cost") << kBopp << QVariant(2.0) << kEmpty << enterCost << u"平均成本"_s;
        // A negative cost gets the same message as a missing one.
        QTest::newRow("negative cost")
            << kBopp << QVariant(2.0) << QVariant(-0.5) << enterCost << u"平均成本"_s;
    }
    void initialiseRefuses() {
        QFETCH(QString, material);
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, cost);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t.db());
        // Taken after seeding, so the final comparison proves the refusal wrote no stock, journal,
        // master or log row.
        const QString before = written(t.db());
        OpeningEntry e;
        e.material = material;
        e.warehouse = u"1801"_s;
        // An invalid variant leaves the field at the OpeningEntry default, modelling an input box
        // left blank.
        if (quantity.isValid()) e.quantity = quantity.toDouble();
        if (cost.isValid()) e.averageCost = cost.toDouble();
        const Result r = OpeningStockService(t.ctx()).save(e);
        QVERIFY(!r);
        QCOMPARE(r.message(), message);
        QCOMPARE(r.field(), field);
        QCOMPARE(written(t.db()), before);
    }

    // A material with receipts or issues is overwritten only after Yes.
    void overwritingMovementsAsksFirst() {
        TestDb t;
        seed(t.db());
        // A receipt journal row makes BOPP a material with movements; PE has none.
        t.db().exec(
            u"INSERT INTO Lib_库存变动表 (机构编号, 物料编号, 仓库编号, 类型编号, 单据类型, 当时库存) "
            u"VALUES ('18', ?, '1801', '101', '采购入库', 3)"_s,
            {kBopp});
        OpeningStockService s(t.ctx());
        QVERIFY(s.hasMovements(kBopp));
        QVERIFY(!s.hasMovements(kPe));
        const QString before = written(t.db());
        // The scripted prompts answer the next confirmation with No, so the save must fail and
        // write nothing.
        t.prompts().confirmAnswers.enqueue(false);
        QVERIFY(!s.save({kBopp, u"1801"_s, 4.0, 1.0, 0, 0}));
        QCOMPARE(written(t.db()), before);
        QCOMPARE(t.prompts().said.last().kind, ScriptedPrompts::Kind::Confirm);
        // The question is compared with the text the service itself builds for the listed
        // materials, so the test does not depend on its wording.
        QCOMPARE(t.prompts().last(), OpeningStockService::overwriteQuestion({kBopp}));

        // With Yes queued, the same save goes through and replaces the stored 3 with 4.
        t.prompts().confirmAnswers.enqueue(true);
        QVERIFY(s.save({kBopp, u"1801"_s, 4.0, 1.0, 0, 0}));
        QCOMPARE(stock(t.db(), kBopp).quantity, 4.0);
        // a material without movements is set without a question
        t.prompts().clear();
        QVERIFY(s.save({kPe, u"1801"_s, 1.0, 1.0, 0, 0}));
        // Only the success message was shown, so no confirmation was asked for PE.
        QCOMPARE(t.prompts().texts(), QStringList{u"库存信息设置成功! 可以设置其他物料!"_s});
    }

    // The opening-stock sheet: unknown numbers and bad amounts are refused
    // row by row, naming the row; the rest saves in one go, a stored row
    // keeping its on-order stock and limits, a new one taking the master's.
    void openingSheetImportsAndSaves() {
        TestDb t;
        seed(t.db());
        // Data rows start at sheet row 2 under the header. The negative row is row 4 and the
        // non-numeric one is row 5. The empty row 6 is skipped without a message, and row 7 has
        // only a number and a cost.
        const QString path = writeXlsx(t, u"期初.xlsx"_s, OpeningStockService::openingTitles(),
                                       {{kBopp, u"BOPP膜"_s, u"0.03*520"_s, u"公斤"_s, 10.0, 2.5},
                                        {u"1899999999"_s, u"无此物料"_s, kEmpty, kEmpty, 1.0, 1.0},
                                        {kPe, u"PE膜"_s, kEmpty, kEmpty, -3.0, 1.0},
                                        {kPe, u"PE膜"_s, kEmpty, kEmpty, u"十"_s, 1.0},
                                        {},
                                        {kPe, kEmpty, kEmpty, kEmpty, kEmpty, 1.23456789}});
        OpeningStockService s(t.ctx());
        const auto rows = s.importOpening(path);
        QVERIFY2(rows, qPrintable(rows.message()));
        // The unknown number is reported by its material number, the bad amounts by their sheet
        // row.
        QCOMPARE(t.prompts().texts(),
                 (QStringList{u"导入的Excel表中物料编号:=1899999999 不存在于物料信息表中,不能导入!"_s,
                              u"导入的Excel表中第4行的“期初库存数量”不能为负数,不能导入!"_s,
                              u"导入的Excel表中第5行的“期初库存数量”不是数字,不能导入!"_s}));
        // Only BOPP and the last PE row survive. That row's blank quantity reads as 0 and its
        // blank description is filled from the master.
        QCOMPARE(rows.value().size(), 2);
        QCOMPARE(rows.value().at(1).material, kPe);
        QCOMPARE(rows.value().at(1).description, u"PE膜"_s); // from the master
        QCOMPARE(rows.value().at(1).quantity, 0.0);

        // Prompts are cleared so the final check sees only the save's own message.
        t.prompts().clear();
        const Result saved = s.saveOpening(rows.value());
        QVERIFY2(saved, qPrintable(saved.message()));
        // BOPP keeps its stored 5 on order and its maximum 100, and its value is 10 × 2.5 = 25.
        const Stock bopp = stock(t.db(), kBopp);
        QCOMPARE(bopp.quantity, 10.0);
        QCOMPARE(bopp.value, 25.0);
        QCOMPARE(bopp.onOrder, 5.0);
        QCOMPARE(bopp.maximum, 100.0);
        // PE had no row, so it takes warehouse 1801 and limits 2 and 50 from the master. The sheet
        // cost 1.23456789 is stored at six decimals as 1.234568.
        const Stock pe = stock(t.db(), kPe);
        QCOMPARE(pe.warehouse, u"1801"_s);
        QCOMPARE(pe.quantity, 0.0);
        QCOMPARE(pe.cost, 1.234568);
        QCOMPARE(pe.minimum, 2.0);
        QCOMPARE(pe.maximum, 50.0);
        // One journal row is written per saved material.
        QCOMPARE(
            count(t.db(),
                  u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 类型编号 = '999' AND 单据类型 = '期初设置'"_s),
            2);
        QCOMPARE(num(t.db(), u"SELECT 当时库存 FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {kBopp}), 10.0);
        QCOMPARE(stock(t.db(), kBopp, u"19"_s).quantity, 7.0);
        QCOMPARE(t.prompts().last(), u"物料期初库存保存成功!"_s);
    }

    // A legacy .xls sheet reads as the .xlsx does.
    void openingSheetFromXls() {
        TestDb t;
        seed(t.db());
        // The fixture is read from the source tree named by TARVIK_SOURCE_DIR, not from the
        // temporary directory.
        const auto rows = OpeningStockService(t.ctx()).importOpening(
            qEnvironmentVariable("TARVIK_SOURCE_DIR") + u"/tests/fixtures/sheet/opening.xls"_s);
        QVERIFY2(rows, qPrintable(rows.message()));
        // The fixture yields one unknown number and one non-numeric quantity at sheet row 4,
        // leaving only BOPP at 10 and 2.5.
        QCOMPARE(t.prompts().texts(),
                 (QStringList{u"导入的Excel表中物料编号:=1800109999 不存在于物料信息表中,不能导入!"_s,
                              u"导入的Excel表中第4行的“期初库存数量”不是数字,不能导入!"_s}));
        QCOMPARE(rows.value().size(), 1);
        QCOMPARE(rows.value().at(0).material, kBopp);
        QCOMPARE(rows.value().at(0).quantity, 10.0);
        QCOMPARE(rows.value().at(0).averageCost, 2.5);
    }

    // A damaged sheet is refused whole; a save that fails at its last row
    // stores none of the rows before it.
    void damagedSheetAndFailedSaveWriteNothing() {
        TestDb t;
        seed(t.db());
        const QString before = written(t.db());
        const QString damaged = t.tempDir() + u"/坏.xlsx"_s;
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins with the bytes of a zip archive but holds no workbook, so it cannot be opened as
        // a sheet.
        f.write(QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x'));
        f.close();
        OpeningStockService s(t.ctx());
        // Both readers refuse the whole file with a non-empty message instead of returning a
        // partial list of rows.
        const auto opening = s.importOpening(damaged);
        QVERIFY(!opening);
        QVERIFY(!opening.message().isEmpty());
        const auto articles = s.importArticles(u"001"_s, u"1801"_s, damaged);
        QVERIFY(!articles);
        QVERIFY(!articles.message().isEmpty());

        // Fields are material, description, two blank text fields, quantity and average cost.
        OpeningSheetRow good{kBopp, u"BOPP膜"_s, {}, {}, 10, 2};
        OpeningSheetRow gone{u"1800100099"_s, u"已删除"_s, {}, {}, 1, 1};
        // The second row names a number absent from the master. Its failure must leave the first
        // row unstored too.
        const Result r = s.saveOpening({good, gone});
        QVERIFY(!r);
        QCOMPARE(r.message(), u"物料编号:=1800100099 不存在于物料信息表中, 不能保存!"_s);
        OpeningSheetRow negative{kPe, u"PE膜"_s, {}, {}, -1, 1};
        // Rows are counted from 1 in the list given to saveOpening, so the negative row is row 2.
        QCOMPARE(s.saveOpening({good, negative}).message(), u"第2行的“期初库存数量”不能为负数, 不能保存!"_s);
        // Neither failed save changed anything seeded.
        QCOMPARE(written(t.db()), before);
    }

    // Category at …00027: the sheet's new articles are proposed …00028 and
    // …00029, an existing name is refused; at the save the numbers are drawn
    // again (another workstation took …00028 meanwhile).
    void articlesNumberedAgainAtSave() {
        TestDb t;
        seed(t.db());
        // Article columns as filled here: name, spec, unit, quantity, unit price, maximum, minimum
        // and barcode. Shorter rows leave the trailing cells empty.
        const QString path =
            writeXlsx(t, u"仓库.xlsx"_s, OpeningStockService::articleTitles(),
                      {{u"CPP膜"_s, u"0.03*600"_s, u"公斤"_s, 20.0, 4.5, 500.0, 10.0, u"6901"_s},
                       {u"BOPP膜"_s, kEmpty, u"公斤"_s, 1.0, 1.0},
                       {u"PET膜"_s, kEmpty, u"卷"_s, 3.0, 12.345678}});
        OpeningStockService s(t.ctx());
        const auto rows = s.importArticles(u"001"_s, u"1801"_s, path);
        QVERIFY2(rows, qPrintable(rows.message()));
        QCOMPARE(t.prompts().texts(),
                 QStringList{u"导入的Excel表中名称:=BOPP膜 的物品已存在于物料信息表中,不能导入!"_s});
        QCOMPARE(rows.value().size(), 2);
        // Proposed numbers continue after 1800100027, the highest in category 001, in sheet order.
        QCOMPARE(rows.value().at(0).number, u"1800100028"_s);
        QCOMPARE(rows.value().at(1).number, u"1800100029"_s);

        // Another workstation takes 1800100028 between the import and the save.
        t.db().exec(
            u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 库存单位, 仓库编号, 类别编号, 机构编号) "
            u"VALUES ('1800100028', '铝箔', '公斤', '1801', '001', '18')"_s);
        const auto saved = s.saveArticles(u"001"_s, u"1801"_s, rows.value());
        QVERIFY2(saved, qPrintable(saved.message()));
        // The save draws numbers afresh after the new highest, 28, giving 29 and 30 in sheet
        // order.
        QCOMPARE(saved.value(), (QStringList{u"1800100029"_s, u"1800100030"_s}));

        Query m(
            t.db(),
            u"SELECT 物料描述, 规格, 单位, 库存单位, 采购单位, 销售单位, 采购换算, 仓库编号, 类别编号, "
            u"最高存量, 最低存量, 参考销价, 条形码, 机构编号 FROM Bas_物料信息表 WHERE 物料编号 = '1800100029'"_s);
        m.exec();
        QVERIFY(m.next());
        QStringList texts;
        // These are the text columns. The sheet's unit fills the unit, stock, purchase and sales
        // units alike; columns 6, 9, 10 and 11 are compared as numbers below.
        for (int c : {0, 1, 2, 3, 4, 5, 7, 8, 12, 13})
            texts << m.text(c);
        QCOMPARE(texts, (QStringList{u"CPP膜"_s, u"0.03*600"_s, u"公斤"_s, u"公斤"_s, u"公斤"_s, u"公斤"_s,
                                     u"1801"_s, u"001"_s, u"6901"_s, u"18"_s}));
        // Purchase conversion is 1. Maximum 500 and minimum 10 come from the sheet, and the
        // reference sale price is the unit price 4.5.
        QCOMPARE(m.num(6), 1.0);
        QCOMPARE(m.num(9), 500.0);
        QCOMPARE(m.num(10), 10.0);
        QCOMPARE(m.num(11), 4.5);
        const Stock cpp = stock(t.db(), u"1800100029"_s);
        // CPP's stock row holds 20 at 4.5, so its value is 90. Nothing is on order, and the
        // maximum follows the master's 500.
        QCOMPARE(cpp.quantity, 20.0);
        QCOMPARE(cpp.value, 90.0);
        QCOMPARE(cpp.onOrder, 0.0);
        QCOMPARE(cpp.maximum, 500.0);
        // PET's value is 3 × 12.345678 = 37.037034, kept to four decimals as 37.037.
        QCOMPARE(stock(t.db(), u"1800100030"_s).value, 37.037);
        // Ordered by material number, so the first journal row is CPP's, at 1800100029.
        Query j(
            t.db(),
            u"SELECT 物料编号, 类型编号, 单据类型, 当时库存, 库存金额 FROM Lib_库存变动表 ORDER BY 物料编号"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE((QStringList{j.text(0), j.text(1), j.text(2)}),
                 (QStringList{u"1800100029"_s, u"999"_s, u"期初设置"_s}));
        QCOMPARE(j.num(3), 20.0);
        QCOMPARE(j.num(4), 90.0);
        QCOMPARE(t.db().scalar(u"SELECT 操作内容 FROM Sys_操作流水表"_s).toString(),
                 u"仓库数据导入, 物料数量: 2"_s);
        QCOMPARE(t.prompts().last(), u"仓库资料保存成功!"_s);
    }

    // Descriptions are unique: a name twice in the sheet is imported once,
    // and a name stored meanwhile refuses the whole save.
    void articleNamesStayUnique() {
        TestDb t;
        seed(t.db());
        // The fourth data row, sheet row 5, has text as its unit price.
        const QString path = writeXlsx(t, u"重复.xlsx"_s, OpeningStockService::articleTitles(),
                                       {{u"铝箔"_s, kEmpty, u"公斤"_s, 1.0, 1.0},
                                        {u"镀铝膜"_s, kEmpty, u"公斤"_s, 2.0, 1.0},
                                        {u"铝箔"_s, kEmpty, u"公斤"_s, 3.0, 1.0},
                                        {u"尼龙膜"_s, kEmpty, u"公斤"_s, 4.0, u"贵"_s}});
        OpeningStockService s(t.ctx());
        const auto rows = s.importArticles(u"001"_s, u"1801"_s, path);
        QVERIFY(rows);
        // The second 铝箔 is refused as a duplicate within the sheet, while the first is kept.
        QCOMPARE(t.prompts().texts(), (QStringList{u"导入的Excel表中名称:=铝箔 的物品在表中重复,不能导入!"_s,
                                                   u"导入的Excel表中第5行的“单价”不是数字,不能导入!"_s}));
        QCOMPARE(rows.value().size(), 2);

        // Another workstation stores 镀铝膜 after the import.
        t.db().exec(
            u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 库存单位, 仓库编号, 类别编号, 机构编号) "
            u"VALUES ('1800100028', '镀铝膜', '公斤', '1801', '001', '18')"_s);
        const QString before = written(t.db());
        // One clashing name refuses the whole save, so the remaining row is not stored either.
        const auto saved = s.saveArticles(u"001"_s, u"1801"_s, rows.value());
        QVERIFY(!saved);
        QCOMPARE(saved.message(), u"导入的Excel表中名称:=镀铝膜 的物品已存在于物料信息表中,不能导入!"_s);
        QCOMPARE(written(t.db()), before);
    }

    void articlesNeedCategoryAndWarehouse_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("importMessage");
        QTest::addColumn<QString>("saveMessage");
        // Each case pairs the import's message with the save's. With both category and warehouse
        // set the import succeeds, so its message is empty.
        QTest::newRow("no category") << QString() << u"1801"_s << u"请先选择物品类别，再导入仓库物品资料!"_s
                                     << u"请先选择物料类别信息!"_s;
        QTest::newRow("no warehouse")
            << u"001"_s << QString() << u"请先选择物品所在仓库，再导入仓库物品资料!"_s
            << u"请先选择物料所在仓库信息!"_s;
        QTest::newRow("nothing imported")
            << u"001"_s << u"1801"_s << QString() << u"没有仓库资料信息需要保存, 请先导入物品资料信息!"_s;
    }
    void articlesNeedCategoryAndWarehouse() {
        QFETCH(QString, category);
        QFETCH(QString, warehouse);
        QFETCH(QString, importMessage);
        QFETCH(QString, saveMessage);
        TestDb t;
        seed(t.db());
        OpeningStockService s(t.ctx());
        // A one-cell row naming an article is enough for the import checks.
        const QString path = writeXlsx(t, u"a.xlsx"_s, OpeningStockService::articleTitles(), {{u"新品"_s}});
        QCOMPARE(s.importArticles(category, warehouse, path).message(), importMessage);
        // A row without a name counts as nothing to save, even though it carries a number.
        ArticleRow unnamed;
        unnamed.number = u"1800100028"_s;
        QCOMPARE(s.saveArticles(category, warehouse, {unnamed}).message(), saveMessage);
    }
};

TARVIK_TEST_MAIN(TestOpeningStock)
#include "tst_opening_stock.moc"
