/*
 * Tests ProductSheetService for one product, kBag. The first test seeds the product and a colour
 * row, then saves two sheets. It checks that only the second survives, that the colour rows are
 * gone, and that maker and date come from the context. It also checks that another organisation
 * can neither see nor delete the sheet. The second test shows that a sheet for a product missing
 * from the material master is refused and writes nothing.
 */
#include "production/ProductSheets.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// count filters every table on this product number.
const QString kBag = u"1801000001"_s;

int count(TestDb& t, const QString& table) {
    return t.db().scalar(u"SELECT COUNT(*) FROM %1 WHERE 物料编号 = ?"_s.arg(table), {kBag}).toInt();
}

ProductSheet sheet(const QString& engineer, const QString& material) {
    ProductSheet s;
    s.product = kBag;
    s.productCode = u"6901234567890"_s;
    s.unitWeight = 0.125;
    s.drawingName = u"自立袋.dwg"_s;
    s.engineer = engineer;
    s.approver = u"王审批"_s;
    s.process.setText(u"材质"_s, material);
    s.process.setText(u"用料规格"_s, u"0.1*400"_s);
    s.process.setFlag(u"制袋"_s, true);
    return s;
}

} // namespace

class TestProductSheets : public QObject {
    Q_OBJECT
private slots:
    void savedTwiceOneSheetReadBack() {
        TestDb t;
        t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                    u"VALUES (?, '三边封自立袋', '200*300', '个', '1801', '18')"_s,
                    {kBag});
        // This colour row is seeded so that the count after the saves, 0, shows the save cleared
        // it.
        t.db().exec(u"INSERT INTO Bas_产品配色子表 (物料编号, 颜色) VALUES (?, '专红')"_s, {kBag});
        ProductSheetService sheets(t.ctx());
        QVERIFY(sheets.save(sheet(u"李工"_s, u"PET/PE"_s)));
        // The second save replaces the first: one row, holding 张工 and BOPP/CPP.
        QVERIFY(sheets.save(sheet(u"张工"_s, u"BOPP/CPP"_s)));
        QCOMPARE(count(t, u"Bas_产品工艺子表"_s), 1);
        QCOMPARE(count(t, u"Bas_产品配色子表"_s), 0);

        const std::optional<ProductSheet> s = sheets.load(kBag);
        QVERIFY(s);
        QCOMPARE(s->engineer, u"张工"_s);
        QCOMPARE(s->approver, u"王审批"_s);
        QCOMPARE(s->productCode, u"6901234567890"_s);
        QCOMPARE(s->unitWeight, 0.125);
        QCOMPARE(s->drawingName, u"自立袋.dwg"_s);
        // sheet() sets neither maker nor date, so both come from the context's operator and the
        // test day.
        QCOMPARE(s->maker, t.ctx().operatorName());
        QCOMPARE(s->savedAt.date(), QDate(2026, 12, 13));
        QCOMPARE(s->process.text(u"材质"_s), u"BOPP/CPP"_s);
        QCOMPARE(s->process.text(u"用料规格"_s), u"0.1*400"_s);
        QVERIFY(s->process.flag(u"制袋"_s));
        QCOMPARE(t.db().scalar(u"SELECT 机构编号 FROM Bas_产品工艺子表"_s).toString(), u"18"_s);

        // Another organisation neither sees nor deletes it.
        t.addUser(u"190001"_s, u"赵六"_s);
        // As organisation 19, load finds nothing and remove leaves the row. Back as 180001, remove
        // takes the sheet but keeps the material.
        t.actAs(u"190001"_s);
        QVERIFY(!ProductSheetService(t.ctx()).load(kBag));
        ProductSheetService(t.ctx()).remove(kBag);
        QCOMPARE(count(t, u"Bas_产品工艺子表"_s), 1);
        t.actAs(u"180001"_s);
        sheets.remove(kBag);
        QCOMPARE(count(t, u"Bas_产品工艺子表"_s), 0);
        QCOMPARE(count(t, u"Bas_物料信息表"_s), 1);
    }

    void unknownProductIsRefused() {
        TestDb t;
        // No material row for kBag exists in this test, so the save is refused.
        const Result r = ProductSheetService(t.ctx()).save(sheet(u"李工"_s, u"PE"_s));
        QVERIFY(!r);
        QCOMPARE(r.message(), u"请选择选择产品的信息，再进行保存!"_s);
        QCOMPARE(count(t, u"Bas_产品工艺子表"_s), 0);
    }
};

TARVIK_TEST_MAIN(TestProductSheets)
#include "tst_product_sheets.moc"
