/*
 * Exercises PartnerService for clients and providers against a fresh test database per test:
 * proposed numbers, required and unique fields checked again at save time, searches that treat the
 * typed text as a literal value, and sheet imports with their per-row messages and counts. The
 * helpers write rows straight into the tables, bypassing the service, so it must cope with data it
 * did not create. Rows from a second connection stand in for another workstation saving between a
 * check and a save. Organisation "19" rows are added so results can be shown to stay within
 * organisation "18".
 */
#include "basic/Partners.h"
#include "core/sheet/SheetWriter.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = PartnerService::Kind;

// The organisation defaults to "18", the one the service works in here; passing "19" plants a row
// the service must ignore.
void storeClient(Database& db, const QString& number, const QString& name, const QString& organ = u"18"_s) {
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES (?, ?, ?)"_s, {number, name, organ});
}
void storeProvider(Database& db, const QString& number, const QString& name) {
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES (?, ?, '18')"_s, {number, name});
}

// Keeps the row order, so a comparison of the result checks order as well as content.
QStringList names(const QList<PartnerRecord>& rows) {
    QStringList out;
    for (const PartnerRecord& r : rows) out << r.name;
    return out;
}

} // namespace

class TestPartners : public QObject {
    Q_OBJECT
private slots:
    // The kind travels as an int because the column is declared with addColumn<int>. The "number
    // in use" row stores 18200002 and 18200003: count + 1 would give 18200003, which is taken, so
    // the expected 18200004 follows the numbers already stored.
    void proposals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first client") << int(Kind::Client) << QStringList{} << u"18200001"_s;
        QStringList nine;
        // Builds 18200001 … 18200009 by formatting 200000 + i after the "18" prefix; the tenth
        // proposal is 18200010.
        for (int i = 1; i <= 9; ++i) nine << u"18%1"_s.arg(200000 + i);
        QTest::newRow("client after nine") << int(Kind::Client) << nine << u"18200010"_s;
        QTest::newRow("client count lands on a number in use")
            << int(Kind::Client) << QStringList{u"18200002"_s, u"18200003"_s} << u"18200004"_s;
        QTest::newRow("first provider") << int(Kind::Provider) << QStringList{} << u"180001"_s;
        QTest::newRow("provider after 180015") << int(Kind::Provider) << QStringList{u"180009"_s, u"180015"_s}
                                               << u"180016"_s;
        // Of the four stored numbers only 180004 has the six-character 18nnnn form, and the
        // expected 180005 follows it; the other three leave the proposal unchanged.
        QTest::newRow("provider after an imported odd number")
            << int(Kind::Provider) << QStringList{u"180004"_s, u"18ZZ01"_s, u"1800077"_s, u"GZ-001"_s} << u"180005"_s;
    }
    void proposals() {
        QFETCH(int, kind);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestDb t;
        int i = 0;
        // The ++i in both branches gives each stored row a distinct name, 客户1 or 供应商1, then 2 and
        // so on.
        for (const QString& no : stored)
            kind == int(Kind::Client) ? storeClient(t.db(), no, u"客户%1"_s.arg(++i))
                                      : storeProvider(t.db(), no, u"供应商%1"_s.arg(++i));
        // Stored in every row of the table so a proposal that counted organisation 19 would come
        // out wrong.
        storeClient(t.db(), u"19200001"_s, u"别的机构"_s, u"19"_s);
        PartnerService s(t.ctx(), Kind(kind));
        // The proposal is then used to save a record, which proves the service accepts its own
        // number and can find it afterwards.
        QCOMPARE(s.proposeNumber().value(), expected);
        PartnerRecord r;
        r.number = expected;
        r.name = u"新来的"_s;
        r.set(u"联系人"_s, u"张"_s);
        const auto created = s.create(r);
        QVERIFY2(created.isOk(), qPrintable(created.message()));
        QCOMPARE(created.value(), expected);
        QVERIFY(s.find(expected));
    }

    // The required-field messages come in order: the number is checked before the name.
    void clientChecks() {
        TestDb t;
        PartnerService s(t.ctx(), Kind::Client);
        PartnerRecord r;
        r.name = u"华润"_s;
        QCOMPARE(s.create(r).message(), u"客户编号为必填项，请填入客户编号再进行保存！"_s);
        r = {};
        r.number = u"18200001"_s;
        QCOMPARE(s.create(r).message(), u"客户名称必填项，请填入客户名称再进行保存！"_s);
        QVERIFY(s.checkName(u"华润"_s).isOk());
        QVERIFY(s.checkNumber(u"18200001"_s).isOk());
        // Another workstation stores both between the checks and the save.
        auto other = t.openAnother();
        // Written through a second connection after both checks passed, so only the checks inside
        // create can refuse the next two saves.
        storeClient(*other, u"18200001"_s, u"华润"_s);
        r.number = u"18200002"_s;
        // The padded " 华润 " still clashes with the stored 华润, so names are compared after
        // trimming.
        r.name = u" 华润 "_s;
        QCOMPARE(s.create(r).message(), u"该客户名称已经存在, 不能有重复的客户名称!"_s);
        r.number = u"18200001"_s;
        r.name = u"美嘉"_s;
        const auto taken = s.create(r);
        QCOMPARE(taken.message(), u"该客户编号已经被使用, 不能有重复的客户编号!"_s);
        // field() names the input the refusal is about, here the number.
        QCOMPARE(taken.field(), u"客户编号"_s);
        // Modifying needs the contact person and keeps names unique.
        PartnerRecord m = *s.find(u"18200001"_s);
        // The row came from storeClient with no contact person, so modify refuses it on 联系人; set
        // returns the record, which allows the chained call below.
        QCOMPARE(s.modify(m).field(), u"联系人"_s);
        m.set(u"联系人"_s, u"王"_s).set(u"备注"_s, u"老客户"_s);
        QVERIFY(s.modify(m).isOk());
        QCOMPARE(s.find(u"18200001"_s)->value(u"备注"_s), u"老客户"_s);
    }

    // The proposal is only a suggestion: the number is drawn again at save time. Once another
    // connection takes 180001, a record saved without a number receives 180002.
    void providerNumberIsDrawnAtSave() {
        TestDb t;
        PartnerService s(t.ctx(), Kind::Provider);
        QCOMPARE(s.proposeNumber().value(), u"180001"_s);
        auto other = t.openAnother();
        storeProvider(*other, u"180001"_s, u"石化"_s);
        PartnerRecord r;
        r.name = u"东方包装"_s;
        // Providers require a contact person at creation, and that check gives the first refusal
        // here.
        QCOMPARE(s.create(r).field(), u"联系人"_s);
        r.set(u"联系人"_s, u"李"_s);
        QCOMPARE(s.create(r).value(), u"180002"_s);
        QCOMPARE(t.prompts().last(), u"新建的信息保存成功!"_s);
        r.name = u"石化"_s;
        // The clash is with the name written through the other connection.
        QCOMPARE(s.create(r).message(), u"该供应商名称已经存在, 不能有重复的供应商名称!"_s);
    }

    // Search texts are values, never SQL, and %, _ match themselves.
    void searches_data() {
        // The plain row shows results come back in stored order: 满100% was inserted before 100个.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Only the name that literally holds the quote, "OR 1=1" and "--" matches; a query built
        // from the text would return every row.
        QTest::newRow("quote and comment") << u"' OR 1=1 --"_s << QStringList{u"甲' OR 1=1 --"_s};
        QTest::newRow("percent") << u"100%"_s << QStringList{u"满100%"_s};
        // axb is stored as well but not returned, so "_" is not a one-character wildcard.
        QTest::newRow("underscore") << u"a_b"_s << QStringList{u"a_b"_s};
        QTest::newRow("backslash") << u"c\\d"_s << QStringList{u"c\\d"_s};
        QTest::newRow("plain") << u"100"_s << QStringList{u"满100%"_s, u"100个"_s};
    }
    void searches() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestDb t;
        const QStringList all = {u"甲' OR 1=1 --"_s, u"满100%"_s, u"100个"_s, u"a_b"_s, u"axb"_s, u"c\\d"_s};
        // Appends the index to "1820000", giving the numbers 18200000 to 18200005.
        for (int i = 0; i < all.size(); ++i) storeClient(t.db(), u"1820000%1"_s.arg(i), all[i]);
        // Same name as a stored 18 client, but in organisation 19, so it never appears in the
        // expected lists.
        storeClient(t.db(), u"19200001"_s, u"满100%"_s, u"19"_s);
        PartnerService s(t.ctx(), Kind::Client);
        QCOMPARE(names(s.list(u"客户名称"_s, text).value()), found);
        QCOMPARE(names(s.pick(text)), found);
        QCOMPARE(s.searchColumns().at(1), u"客户名称"_s);
        // A column outside searchColumns makes list fail, so a column name is never placed into
        // SQL.
        QVERIFY(!s.list(u"1=1; DROP TABLE Bas_客户信息表"_s, text).isOk());
        QVERIFY(!s.searchColumns().contains(u"税务登记号"_s));
    }

    // A sheet as the reader gives it: new rows, an existing name, an empty
    // row, a number typed as a number, and a name repeated within the sheet.
    void importSheet() {
        TestDb t;
        storeClient(t.db(), u"18200001"_s, u"华润食品"_s);
        SheetExport x;
        // One heading row and a header row at row 2 put the data on sheet rows 3 to 8. The empty
        // row is row 5 and the nameless 18200105 is row 8, the row numbers the messages report.
        x.headings = {{1, 1, u"客户资料"_s}};
        x.headerRow = 2;
        x.headers = PartnerService(t.ctx(), Kind::Client).sheetColumns();
        // Outcome by row: 3 imported, 4 clashes with the stored 华润食品, 5 empty, 6 imported, 7
        // repeats row 3's name, 8 has no name. That gives 2 imported and 4 skipped.
        x.rows = {
            {u"18200101"_s, u"美嘉日用"_s, u"刘"_s, 8123456.0, u"13900000001"_s, {}, u"a@b.cn"_s, u"东莞"_s, u"中国"_s},
            {u"18200102"_s, u"华润食品"_s},
            {},
            {18200103.0, u"佳禾茶业"_s},
            {u"18200104"_s, u"美嘉日用"_s},
            {u"18200105"_s, u""_s, u"缺名"_s},
        };
        const QString path = t.tempDir() + u"/clients.xlsx"_s;
        QVERIFY(writeSheet(path, x).isOk());

        PartnerService s(t.ctx(), Kind::Client);
        const auto r = s.importFile(path);
        QVERIFY2(r.isOk(), qPrintable(r.message()));
        QCOMPARE(r.value().imported, 2);
        QCOMPARE(r.value().skipped, 4);
        QCOMPARE(r.value().lastImportedNumber, u"18200103"_s);
        // Row 7's repeated name is reported with the "already in the table" message, because row 3
        // was already saved when row 7 was read.
        QCOMPARE(t.prompts().texts(),
                 (QStringList{u"导入的Excel表中 客户编号:=18200102 或 客户名称:=华润食品 的客户信息已存在于表中,不能导入!"_s,
                              u"导入的Excel表中第5行的客户编号或客户名称为空,不能导入!"_s,
                              u"导入的Excel表中 客户编号:=18200104 或 客户名称:=美嘉日用 的客户信息已存在于表中,不能导入!"_s,
                              u"导入的Excel表中第8行的客户编号或客户名称为空,不能导入!"_s,
                              u"客户信息已经导入表中, 请检查客户信息是否正确, 若不正确请修改!"_s}));
        QCOMPARE(names(s.list().value()), (QStringList{u"华润食品"_s, u"美嘉日用"_s, u"佳禾茶业"_s}));
        const PartnerRecord m = *s.find(u"18200101"_s);
        QCOMPARE(m.value(u"联系电话"_s), u"8123456"_s);
        QCOMPARE(m.value(u"电子邮箱"_s), u"a@b.cn"_s);
        QCOMPARE(m.value(u"联系地址"_s), u"东莞"_s);
        QCOMPARE(m.value(u"国籍"_s), u"中国"_s);
        // Exactly one operation-log row carries this full text.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                               {u"导入客户信息表! 最后客户名称:=  。"_s}).toInt(),
                 1);
    }

    void importProviderLayoutAndRights() {
        TestDb t;
        PartnerService s(t.ctx(), Kind::Provider);
        // Thirteen provider columns, read by position from contact person to remarks.
        QStringList row = {u"180020"_s, u"富阳油墨"_s, u"周"_s, u"0571"_s, u"139"_s, u"0572"_s, u"杭州"_s,
                           u"x@y.cn"_s, u"月结30天"_s, u"富阳油墨化工"_s, u"6222"_s, u"农行"_s, u"老供应商"_s};
        QStringList longName = row;
        longName[0] = u"180021"_s;
        // Thirteen characters against the twelve the contact field holds, so this row is refused
        // as a whole.
        longName[2] = QString(13, u'周'); // 联系人 holds 12
        // The first two rows are skipped as headings, so row is sheet row 3 and longName is row 4.
        const auto r = s.importRows({{u"供应商资料"_s}, {u"编号"_s}, row, longName});
        QCOMPARE(r.value().imported, 1);
        QVERIFY(t.prompts().saidText(u"导入的Excel表中第4行的“联系人”最多只能有12个字,不能导入!"_s));
        const PartnerRecord p = *s.find(u"180020"_s);
        QCOMPARE(p.value(u"联系地址"_s), u"杭州"_s);
        QCOMPARE(p.value(u"数期"_s), u"月结30天"_s);
        QCOMPARE(p.value(u"户名"_s), u"富阳油墨化工"_s);
        QCOMPARE(p.value(u"帐号"_s), u"6222"_s);
        QCOMPARE(p.value(u"备注"_s), u"老供应商"_s);
        QCOMPARE(t.prompts().last(), u"供应商信息已经导入表中, 请检查供应商信息是否正确, 若不正确请修改!"_s);
        // Only two heading rows: nothing imported, the final message still shown.
        t.prompts().clear();
        QCOMPARE(s.importRows({{u"a"_s}, {u"b"_s}}).value().imported, 0);
        QCOMPARE(t.prompts().texts().size(), 1);
        // The import asks for the modify right of the window.
        t.addUser(u"180002"_s, u"采购员"_s, {{u"供应商管理"_s, u"新建"_s}});
        t.actAs(u"180002"_s);
        QCOMPARE(s.importRows({{}, {}, row}).message(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
    }
};

TARVIK_TEST_MAIN(TestPartners)
#include "tst_basic_partners.moc"
