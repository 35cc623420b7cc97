/*
 * Tests the material category service and the material service on top of a small plant with two
 * warehouses and two categories. Helpers write rows directly into the tables so that a test can
 * set up states the services would refuse, or simulate another workstation through a second
 * connection. The tests cover numbering (proposed first, then drawn again at save), save checks,
 * and the stock rows that follow a material when it is modified or removed. They also cover the
 * picker's literal text matching, the picture size limit, and attachment files written into the
 * configured folder.
 */
#include "basic/Materials.h"
#include "basic/Organisation.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Reads the first column of the query's single result as a number.
int count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

// Bypasses the service: the category is taken from characters 3 to 5 of the number and the
// organisation from the first two, so 1810100001 becomes category 101 in organisation 18.
void storeMaterial(Database& db, const QString& number, const QString& desc, const QString& warehouse = u"1801"_s,
                   const QString& barcode = {}) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 类别编号, 条形码, 机构编号) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {number, desc, warehouse, number.mid(2, 3), barcode, number.left(2)});
}

// Adds one stock row and one movement row, each with quantity 5, in organisation 18, so removal
// and modification have rows to delete or move.
void addStockRows(Database& db, const QString& material, const QString& warehouse = u"1801"_s) {
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存) VALUES ('18', ?, ?, 5)"_s,
            {warehouse, material});
    db.exec(u"INSERT INTO Lib_库存变动表 (机构编号, 仓库编号, 物料编号, 入库数量) VALUES ('18', ?, ?, 5)"_s,
            {warehouse, material});
}

// A material as the window fills it after a category was chosen.
MaterialRecord filmOf(MaterialService& s, const QString& category, const QString& desc) {
    MaterialRecord m;
    m.category = category;
    // The proposal is used unchecked, so it must succeed for the given category.
    m.number = s.proposeNumber(category).value();
    m.description = desc;
    m.stockUnit = u"公斤"_s;
    m.warehouse = u"1801"_s;
    return m;
}

struct Plant {
    TestDb t;
    // The two warehouses are created in order and get 1801 and 1802; 1802 is then marked as under
    // stocktaking.
    Plant() {
        WarehouseService w(t.ctx());
        w.create({{}, u"原料仓"_s});
        w.create({{}, u"盘点中"_s});
        t.db().exec(u"UPDATE Bas_仓库信息表 SET 盘点标志 = 1 WHERE 仓库编号 = '1802'"_s);
        MaterialCategoryService c(t.ctx());
        c.create({u"101"_s, u"薄膜"_s});
        c.create({u"102"_s, u"油墨"_s});
        // Prompts from the setup are cleared, so each test reads only the prompts it caused.
        t.prompts().clear();
    }
};

} // namespace

class TestMaterials : public QObject {
    Q_OBJECT
private slots:
    void categories() {
        Plant p;
        MaterialCategoryService s(p.t.ctx());
        // A category code must be exactly three digits.
        QCOMPARE(s.checkCode(u"12"_s).message(), u"您输入的类别编号不正确，请输入三位的任意数字的类别编号！"_s);
        QCOMPARE(s.create({u"101"_s, u"纸张"_s}).message(), u"该物料类别编号已经定义过不能重复定义！"_s);
        QCOMPARE(s.create({u"103"_s, u"薄膜"_s}).message(), u"该物料类别在系统中已经被定义过，请定义其他物料类别！"_s);
        QCOMPARE(s.create({u"103"_s, u""_s}).field(), u"类别名称"_s);
        QVERIFY(s.modify({u"102"_s, u"油墨溶剂"_s}).isOk());
        // Listing filters on text contained in the name, so 溶剂 finds the renamed 油墨溶剂.
        QCOMPARE(s.list(u"溶剂"_s).size(), 1);
        storeMaterial(p.t.db(), u"1810100001"_s, u"PE膜"_s);
        // Category 101 now has a material, so removing it is refused, while the empty 102 goes.
        QCOMPARE(s.remove(u"101"_s).message(), u"该类别的物料没有清空，不能删除该类别！"_s);
        QVERIFY(s.remove(u"102"_s).isOk());
        QCOMPARE(s.list().size(), 1);
    }

    // A material number is the two-digit organisation, the three-digit category and a five-digit
    // sequence, one past the highest well-formed number of that organisation and category.
    void numbers_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the organisation and category") << QStringList{} << u"101"_s << u"1810100001"_s;
        QTest::newRow("next after the highest")
            << QStringList{u"1810100007"_s, u"1810100012"_s, u"1810200099"_s} << u"101"_s << u"1810100013"_s;
        QTest::newRow("other categories and organisations do not count")
            << QStringList{u"1810200005"_s, u"1910100030"_s} << u"101"_s << u"1810100001"_s;
        QTest::newRow("an imported odd number is passed over")
            << QStringList{u"1810100004"_s, u"18101ABCDE"_s, u"18101000099"_s, u"181010001"_s} << u"101"_s
            << u"1810100005"_s;
    }
    void numbers() {
        QFETCH(QStringList, stored);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        Plant p;
        int i = 0;
        // Each stored material gets a distinct description so that the new one's description check
        // never collides.
        for (const QString& no : stored) storeMaterial(p.t.db(), no, u"料%1"_s.arg(++i));
        MaterialService s(p.t.ctx());
        QCOMPARE(s.proposeNumber(category).value(), expected);
        const auto created = s.create(filmOf(s, category, u"新料"_s));
        QVERIFY2(created.isOk(), qPrintable(created.message()));
        // With nothing stored in between, the number saved equals the number proposed.
        QCOMPARE(created.value(), expected);
    }

    // The number shown is only a proposal: the save draws it again from the
    // category chosen last, past numbers other workstations stored meanwhile.
    void numberIsDrawnAgainAtSave() {
        Plant p;
        MaterialService s(p.t.ctx());
        MaterialRecord m = filmOf(s, u"101"_s, u"BOPP膜"_s);
        QCOMPARE(m.number, u"1810100001"_s);
        // The record keeps the 101 proposal, but the save draws from 102, giving 1810200001.
        m.category = u"102"_s; // changed after the proposal
        QCOMPARE(s.create(m).value(), u"1810200001"_s);

        MaterialRecord n = filmOf(s, u"101"_s, u"CPP膜"_s);
        auto other = p.t.openAnother();
        // Another connection takes the proposed 1810100001, so the save moves on to 1810100002.
        storeMaterial(*other, n.number, u"PE膜"_s);
        QCOMPARE(s.create(n).value(), u"1810100002"_s);
        QCOMPARE(p.t.prompts().last(), u"新建的信息保存成功!"_s);

        // A description stored elsewhere after the check is refused at save.
        MaterialRecord d = filmOf(s, u"101"_s, u"PET膜"_s);
        QVERIFY(s.checkDescription(d.description, {}, true).isOk());
        storeMaterial(*other, u"1810100050"_s, u"PET膜"_s);
        // Passing the check earlier does not stop the save from looking again.
        QCOMPARE(s.create(d).message(), u"该物料描述已要被定义过，无需重复定义！"_s);
    }

    // Each row empties one required field and names the message and the field the refusal reports.
    void saveChecks_data() {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("message");
        QTest::newRow("category") << u"类别编号"_s << u"该项为必填项，请填入相关内容再进行保存！"_s;
        QTest::newRow("number") << u"物料编号"_s << u"请选择物料类别生成新的物料编号后，再进行保存！"_s;
        QTest::newRow("description") << u"物料描述"_s << u"该项是必填项，请填入相关的内容后再进行保存！"_s;
        QTest::newRow("stock unit") << u"库存单位"_s << u"该项是必填项，请填入相关的内容后再进行保存！"_s;
        QTest::newRow("warehouse") << u"仓库编号"_s << u"该项是必填项，请填入相关的内容后再进行保存！"_s;
    }
    void saveChecks() {
        QFETCH(QString, empty);
        QFETCH(QString, message);
        Plant p;
        MaterialService s(p.t.ctx());
        MaterialRecord m = filmOf(s, u"101"_s, u"PE膜"_s);
        if (empty == u"类别编号"_s) m.category.clear();
        if (empty == u"物料编号"_s) m.number.clear();
        // A single space counts as an empty description.
        if (empty == u"物料描述"_s) m.description = u" "_s;
        if (empty == u"库存单位"_s) m.stockUnit.clear();
        if (empty == u"仓库编号"_s) m.warehouse.clear();
        const auto r = s.create(m);
        QCOMPARE(r.message(), message);
        QCOMPARE(r.field(), empty);
        // No refused save stores a row.
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Bas_物料信息表"_s), 0);
    }

    void modifyMovesStockRows() {
        Plant p;
        MaterialService s(p.t.ctx());
        MaterialRecord m = filmOf(s, u"101"_s, u"PE膜"_s);
        // The saved number is written back so that modify targets the stored row.
        m.number = s.create(m).value();
        addStockRows(p.t.db(), m.number);
        // The stock rows must follow the material into 1802, even though that warehouse is under
        // stocktaking.
        m.warehouse = u"1802"_s;
        m.maxStock = 0; // the window's default stands in for 0
        m.minStock = 300;
        m.purchaseFactor = 0;
        QVERIFY(s.modify(m).isOk());
        Query q(p.t.db(), u"SELECT 仓库编号, 最高库存量, 最低库存量 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s);
        q.bind(m.number).exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"1802"_s);
        // A maximum stock of 0 is stored as 5000, while the given minimum is kept.
        QCOMPARE(q.num(1), 5000.0);
        QCOMPARE(q.num(2), 300.0);
        // A purchase factor of 0 is saved as 1, and the purchase unit falls back to the stock
        // unit.
        QCOMPARE(s.find(m.number)->purchaseFactor, 1.0);
        QCOMPARE(s.find(m.number)->purchaseUnit, u"公斤"_s);
        // Another material's description is refused in modify mode.
        s.create(filmOf(s, u"101"_s, u"CPP膜"_s));
        m.description = u"CPP膜"_s;
        // Modify refuses with its own wording, not the create message.
        QCOMPARE(s.modify(m).message(), u"该物料描述已要被定义过，不能重复定义！"_s);
    }

    void removal() {
        Plant p;
        MaterialService s(p.t.ctx());
        const QString a = s.create(filmOf(s, u"101"_s, u"PE膜"_s)).value();
        const QString b = s.create(filmOf(s, u"101"_s, u"CPP膜"_s)).value();
        addStockRows(p.t.db(), a);
        addStockRows(p.t.db(), b);
        // The picture creates a row in the sub-table, which removal must also clear.
        QVERIFY(s.storePicture(a, QByteArray(10, 'x')).isOk());

        // This user can create and modify but has no right to delete.
        p.t.addUser(u"180002"_s, u"录入员"_s, {{u"物料信息设置"_s, u"新建,修改"_s}});
        p.t.actAs(u"180002"_s);
        QCOMPARE(s.remove(a).message(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
        p.t.actAs(u"180001"_s);

        QVERIFY(s.remove(a).isOk());
        // Removal first asks for confirmation through the prompts.
        QVERIFY(p.t.prompts().saidText(u"真的要删除选中的物料吗？"_s));
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {a}), 0);
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {a}), 0);
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Bas_物料信息子表"_s), 0);
        // The other material's movement row is untouched.
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {b}), 1);
        // Removing an already removed number reports that nothing is left to delete.
        QCOMPARE(s.remove(a).message(), u"没有可以删除的记录, 请重新选择!"_s);

        // A failure part-way leaves the material and its stock as they were.
        p.t.db().exec(u"DROP TABLE Bas_物料信息子表"_s);
        // With the sub-table gone, the removal throws after its earlier steps, and those steps are
        // rolled back.
        QVERIFY_THROWS_EXCEPTION(DbError, s.remove(b));
        QVERIFY(s.find(b));
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {b}), 1);
        QCOMPARE(count(p.t.db(), u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {b}), 1);
    }

    // Each row gives the search text and the numbers the picker should return, in order.
    void picker_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all, not those under stocktaking")
            << QString() << QStringList{u"1810100001"_s, u"1810100002"_s, u"1810100003"_s, u"1810100004"_s};
        // Quotes and comment marks are matched as plain text, so only the description that
        // contains them is found.
        QTest::newRow("quote and comment") << u"' OR 1=1 --"_s << QStringList{u"1810100001"_s};
        // The percent sign is literal: 满100% matches, but axb 100 does not.
        QTest::newRow("percent") << u"100%"_s << QStringList{u"1810100002"_s};
        // The underscore is literal, so axb is not matched as if it were a wildcard.
        QTest::newRow("underscore") << u"a_b"_s << QStringList{u"1810100003"_s};
        // The text also matches within a bar code: 6901 is found in 6901234.
        QTest::newRow("bar code") << u"6901"_s << QStringList{u"1810100004"_s};
    }
    void picker() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Plant p;
        storeMaterial(p.t.db(), u"1810100001"_s, u"膜' OR 1=1 --"_s);
        storeMaterial(p.t.db(), u"1810100002"_s, u"满100%"_s);
        storeMaterial(p.t.db(), u"1810100003"_s, u"a_b"_s);
        storeMaterial(p.t.db(), u"1810100004"_s, u"axb 100"_s, u"1801"_s, u"6901234"_s);
        storeMaterial(p.t.db(), u"1810100005"_s, u"a_b 100% 6901 盘点"_s, u"1802"_s);
        storeMaterial(p.t.db(), u"1810100006"_s, u"a_b 无仓库"_s, u"1899"_s);
        MaterialService s(p.t.ctx());
        QStringList numbers;
        for (const MaterialRecord& m : s.pick(text)) numbers << m.number;
        QCOMPARE(numbers, found);
        // All the stored materials are in category 101, so a filter on 102 returns none.
        QCOMPARE(s.pick(text, u"102"_s).size(), 0);
    }

    void pictureSizeLimit() {
        Plant p;
        MaterialService s(p.t.ctx());
        const QString a = s.create(filmOf(s, u"101"_s, u"PE膜"_s)).value();
        // 409600 bytes is 400 × 1024, the largest size allowed.
        QVERIFY(s.storePicture(a, QByteArray(409600, 'j')).isOk());
        const Result big = s.storePicture(a, QByteArray(409601, 'j'));
        QCOMPARE(big.message(), u"您打开的图片文件大于400KB，不允许保存！"_s);
        // The oversized picture is refused and the earlier picture stays stored.
        QCOMPARE(s.card(a).value().picture.size(), 409600);
    }

    // Each row pairs a stored path with the bare file name that should be kept, cut after the last
    // slash, backslash or drive colon.
    void attachmentGoesIntoOurFolder_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("windows path") << u"C:\\图纸\\袋型.dwg"_s << u"袋型.dwg"_s;
        QTest::newRow("climbs out") << u"../../../etc/evil.pdf"_s << u"evil.pdf"_s;
        QTest::newRow("mixed") << u"..\\a/..\\b.xls"_s << u"b.xls"_s;
        QTest::newRow("drive only") << u"D:图.doc"_s << u"图.doc"_s;
    }
    void attachmentGoesIntoOurFolder() {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        Plant p;
        const QString folder = p.t.tempDir() + u"/files"_s;
        p.t.settings().setValue(u"Files"_s, u"TempFolder"_s, folder);
        MaterialService s(p.t.ctx());
        const QString a = s.create(filmOf(s, u"101"_s, u"PE膜"_s)).value();
        QVERIFY(s.storeAttachment(a, stored, "DRAWING").isOk());
        QCOMPARE(s.card(a).value().attachmentName, written);
        // Even a name stored by other means is reduced before writing.
        p.t.db().exec(u"UPDATE Bas_物料信息子表 SET 图四路径 = ?"_s, {stored});
        // Opening the attachment under the query window's right writes the file into the
        // configured folder and returns its path.
        const auto path = s.openAttachment(a, u"库存物料查询"_s);
        QVERIFY2(path.isOk(), qPrintable(path.message()));
        QCOMPARE(path.value(), QDir(folder).filePath(written));
        QFile f(path.value());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("DRAWING"));
        // Exactly one file is written, so no path part of the stored name escapes into subfolders.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        // The prompt names the folder with the platform's native separators.
        QVERIFY(p.t.prompts().saidText(u"文件已经下载至你的硬盘中, 在"_s + QDir::toNativeSeparators(folder) + u"目录中!"_s));
        // The written file is also handed to the prompts to be opened.
        QCOMPARE(p.t.prompts().opened, QStringList{path.value()});
    }

    void cardHidesSalesPricesWithoutFullView() {
        Plant p;
        MaterialService s(p.t.ctx());
        MaterialRecord m = filmOf(s, u"101"_s, u"PE膜"_s);
        m.salesPrice = 12.5;
        const QString a = s.create(m).value();
        // The creating user sees the stored sales price along with the category and warehouse
        // names.
        QCOMPARE(s.card(a).value().material.salesPrice, 12.5);
        QCOMPARE(s.card(a).value().categoryName, u"薄膜"_s);
        QCOMPARE(s.card(a).value().warehouseName, u"原料仓"_s);
        // This user holds only the print right on the query window.
        p.t.addUser(u"180002"_s, u"仓管员"_s, {{u"库存物料查询"_s, u"打印"_s}});
        p.t.actAs(u"180002"_s);
        QVERIFY(!s.card(a).value().showsSalesPrices);
        // Without full view the card flags the prices as hidden and zeroes the sales price.
        QCOMPARE(s.card(a).value().material.salesPrice, 0.0);
        QCOMPARE(s.openAttachment(a, u"库存物料查询"_s).message(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
    }
};

TARVIK_TEST_MAIN(TestMaterials)
#include "tst_basic_materials.moc"
