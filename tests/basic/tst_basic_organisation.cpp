/*
 * Tests the organisation, warehouse, department and account services, which share create, modify,
 * remove, find and list calls, refuse with a message and often the name of the offending field,
 * and confirm removals through the prompts. Numbering proposes the next free code within an
 * organisation. Uniqueness is checked again at save against rows that another connection stored
 * after an earlier check. Removals delete dependent stock rows in one transaction and write to the
 * operation log, and every account create or modify adds a journal row.
 */
#include "basic/Organisation.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

int count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

void addStockRows(Database& db, const QString& organ, const QString& warehouse, const QString& material) {
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存) VALUES (?, ?, ?, 5)"_s,
            {organ, warehouse, material});
    db.exec(u"INSERT INTO Lib_库存变动表 (机构编号, 仓库编号, 物料编号, 入库数量) VALUES (?, ?, ?, 5)"_s,
            {organ, warehouse, material});
}

} // namespace

class TestOrganisation : public QObject {
    Q_OBJECT
private slots:
    void organisations() {
        TestDb t;
        OrganisationService s(t.ctx());
        // An organisation code must be exactly two digits.
        QCOMPARE(s.checkCode(u"1"_s).message(), u"您输入的机构编号不正确，机构编号为两位的任意的数字！"_s);
        // Code 18 is the test database's own organisation, so it is already taken.
        QCOMPARE(s.checkCode(u"18"_s).message(), u"您输入的机构编号已经被使用，请使用其他的机构编号！"_s);
        // An empty name is reported under the name field.
        QCOMPARE(s.create({u"19"_s, u""_s}).field(), u"机构名称"_s);
        QVERIFY(s.create({u"19"_s, u"东莞分厂"_s, u"0769-1"_s}).isOk());
        QCOMPARE(t.prompts().last(), u"新建的信息保存成功!"_s);
        // Every organisation gets its row of approval switches.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_业务流程控制表 WHERE 机构编号 = '19'"_s), 1);
        // A second organisation may not reuse an existing name under a different code.
        QCOMPARE(s.create({u"20"_s, u"东莞分厂"_s}).message(), u"该机构在系统中已经被定义过，不能存在相同机构名称的记录！"_s);
        QVERIFY(s.modify({u"19"_s, u"东莞分厂"_s, u"0769-2"_s}).isOk()); // its own name is no duplicate

        // The first organisation stays, even for a user holding the right.
        QCOMPARE(s.remove(u"18"_s).message(), u"不能删除该机构内容!"_s);
        // A declined confirmation returns an empty message and keeps the organisation.
        t.prompts().confirmAnswers.enqueue(false);
        QVERIFY(s.remove(u"19"_s).message().isEmpty());
        QVERIFY(s.find(u"19"_s));
        QVERIFY(s.remove(u"19"_s).isOk());
        QVERIFY(!s.find(u"19"_s));
        QVERIFY(t.prompts().saidText(u"真的要删除选中的记录吗？"_s));
        // Deleting left its switches behind; creating the code again still works.
        QVERIFY(s.create({u"19"_s, u"东莞二厂"_s}).isOk());
    }

    // A warehouse number is the organisation code plus two digits, one past the highest
    // well-formed number of that organisation; gaps such as 1802 are not filled.
    void warehouseNumbers_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the organisation") << QStringList{} << u"1801"_s;
        QTest::newRow("next after the highest") << QStringList{u"1801"_s, u"1803"_s} << u"1804"_s;
        // 18X9 is not all digits and 18999 is too long, so only 1802 counts and 1803 follows.
        QTest::newRow("odd numbers do not count") << QStringList{u"1802"_s, u"18X9"_s, u"18999"_s} << u"1803"_s;
        QTest::newRow("other organisations do not count") << QStringList{u"1907"_s} << u"1801"_s;
    }
    void warehouseNumbers() {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        TestDb t;
        int i = 0;
        for (const QString& no : stored)
            t.db().exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES (?, ?, ?)"_s,
                        {no, u"库%1"_s.arg(++i), no.left(2)});
        WarehouseService s(t.ctx());
        QCOMPARE(s.proposeNumber(u"18"_s).value(), expected);
        // Creating with an empty number draws one for the session's organisation, 18.
        const auto created = s.create({{}, u"新仓库"_s, u"用途"_s, true});
        QVERIFY2(created.isOk(), qPrintable(created.message()));
        QCOMPARE(created.value(), expected);
        QCOMPARE(t.prompts().last(), u"新建的仓库信息保存成功!"_s);
    }

    // A name checked when the box was left, then stored by another
    // workstation before the save: the save still refuses it.
    void uniquenessIsCheckedAgainAtSave() {
        TestDb t;
        WarehouseService warehouses(t.ctx());
        AccountService accounts(t.ctx());
        DepartmentService departments(t.ctx());
        QVERIFY(warehouses.checkName({}, u"原料仓"_s).isOk());
        QVERIFY(accounts.checkName(u"现金"_s).isOk());
        QVERIFY(departments.checkName({}, u"生产部"_s).isOk());
        auto other = t.openAnother();
        other->exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
        other->exec(u"INSERT INTO Bas_帐户信息表 (账户编号, 账户名称, 开户银行, 机构编号) VALUES ('X1', '现金', '-', '18')"_s);
        other->exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('1801', '生产部', '18')"_s);

        // Each refusal comes from the check repeated at save, since the earlier checks passed
        // before the other connection stored its rows.
        QCOMPARE(warehouses.create({{}, u"原料仓"_s}).message(), u"该仓库名称在本机构中已经定义过，不能重复定义！"_s);
        QCOMPARE(accounts.create({u"X2"_s, u"现金"_s, u"-"_s}).message(), u"该帐户名称已经设置过，不能重复定义！否则不易分别"_s);
        // An account number stored elsewhere is refused just like a duplicate name.
        QCOMPARE(accounts.create({u"X1"_s, u"零用金"_s, u"-"_s}).message(), u"该帐户编号已经设置过，不能重复定义！"_s);
        const Result dept = departments.create({u"1802"_s, u"生产部"_s});
        QCOMPARE(dept.message(), u"该机构下的部门名称已经在系统中定义过, 不能重复定义相同的机构相同的部门!"_s);
        QCOMPARE(dept.field(), u"部门名称"_s);
        // The department number 1801 is taken, so the refusal names the number field.
        QCOMPARE(departments.create({u"1801"_s, u"品质部"_s}).field(), u"部门编号"_s);
        // Only the other connection's warehouse exists, and no refused account wrote a journal
        // row.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_仓库信息表"_s), 1);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Cas_日记帐表"_s), 0);
        // The same name in another organisation is no duplicate.
        QVERIFY(warehouses.create({{}, u"原料仓"_s, {}, false, false, u"19"_s}).isOk());
        // The third argument gives the warehouse's own number, so its own stored name is not
        // counted as a duplicate.
        QVERIFY(warehouses.checkName(u"19"_s, u"原料仓"_s, u"1901"_s).isOk());
    }

    void warehouseDeletion() {
        TestDb t;
        WarehouseService s(t.ctx());
        const QString a = s.create({{}, u"原料仓"_s}).value();
        const QString b = s.create({{}, u"成品仓"_s}).value();
        addStockRows(t.db(), u"18"_s, a, u"1810100001"_s);
        addStockRows(t.db(), u"18"_s, b, u"1810100002"_s);
        addStockRows(t.db(), u"19"_s, a, u"1910100001"_s); // another organisation's rows stay
        // A material stored in warehouse b blocks b's removal.
        t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 机构编号) VALUES ('1810100002', 'PE膜', ?, '18')"_s,
                    {b});

        QCOMPARE(s.remove(b).message(), u"该仓库的物料资料没有清空，不能删除该仓库！"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_库存信息表 WHERE 仓库编号 = ?"_s, {b}), 1);
        // An unknown warehouse number reports that there is nothing to delete.
        QCOMPARE(s.remove(u"1899"_s).message(), u"没有可以删除的仓库记录, 请重新选择!"_s);

        // Removing a deletes only organisation 18's stock rows for that number; organisation 19's
        // rows under the same warehouse number stay.
        QVERIFY(s.remove(a).isOk());
        QVERIFY(t.prompts().saidText(u"真的要删除选中的仓库吗？"_s));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 仓库编号 = ?"_s, {a}), 0);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 机构编号 = '18' AND 仓库编号 = ?"_s, {a}), 0);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 机构编号 = '19'"_s), 1);
        // The removal writes one log entry naming the warehouse's number and name.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                       {u"删除仓库信息设置 信息 编号: %1 名称: 原料仓"_s.arg(a)}),
                 1);

        // Deleting asks for the delete right.
        t.addUser(u"180002"_s, u"仓管员"_s, {{u"仓库信息设置"_s, u"新建,修改"_s}});
        t.actAs(u"180002"_s);
        QCOMPARE(s.remove(b).message(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
    }

    // A deletion that fails part-way leaves everything as it was.
    void warehouseDeletionIsAllOrNothing() {
        TestDb t;
        WarehouseService s(t.ctx());
        const QString a = s.create({{}, u"原料仓"_s}).value();
        addStockRows(t.db(), u"18"_s, a, u"1810100001"_s);
        // With the movement table gone, the removal fails with an exception, and the stock row and
        // the warehouse are both still there afterwards.
        t.db().exec(u"DROP TABLE Lib_库存变动表"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, s.remove(a));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_库存信息表 WHERE 仓库编号 = ?"_s, {a}), 1);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_仓库信息表 WHERE 仓库编号 = ?"_s, {a}), 1);
    }

    void departments() {
        TestDb t;
        DepartmentService s(t.ctx());
        // An empty organisation means the session's, so the first number proposed is 1801.
        QCOMPARE(s.proposeNumber({}).value(), u"1801"_s);
        QCOMPARE(s.create({u"1801"_s, u""_s}).message(), u"该项为必填项，请填入部门名称再进行保存！"_s);
        QCOMPARE(s.create({u""_s, u"生产部"_s}).message(), u"该项为必填项，请填入部门编号再进行保存！"_s);
        QVERIFY(s.create({u"1801"_s, u"生产部"_s, u"李"_s}).isOk());
        QCOMPARE(t.prompts().last(), u"新建部门信息保存成功!"_s);
        QCOMPARE(s.proposeNumber({}).value(), u"1802"_s);
        QVERIFY(s.modify({u"1801"_s, u"生产一部"_s, u"王"_s}).isOk());
        // The modify replaces the head as well as the name.
        QCOMPARE(s.list().first().head, u"王"_s);
        QVERIFY(s.remove(u"1801"_s).isOk());
        QVERIFY(s.list().isEmpty());
    }

    void accountsWriteTheJournal() {
        TestDb t;
        AccountService s(t.ctx());
        // The bank is required and is reported under its own field.
        QCOMPARE(s.create({u"6222"_s, u"工行户"_s, u""_s}).field(), u"开户银行"_s);
        QVERIFY(s.create({u"6222"_s, u"工行户"_s, u"工行"_s, u"银行账户"_s, 1000.5}).isOk());
        QCOMPARE(t.prompts().last(), u"新建信息保存成功!"_s);

        // A receipt posted by another workstation after the window read the account.
        auto other = t.openAnother();
        other->exec(u"UPDATE Bas_帐户信息表 SET 账户余额 = 1500.5 WHERE 账户编号 = '6222'"_s);
        // With false the window's stale balance of 1000.5 is ignored and the 1500.5 stored
        // elsewhere is kept; with true the balance is overwritten with 800.
        QVERIFY(s.modify({u"6222"_s, u"工行基本户"_s, u"工行"_s, u"银行账户"_s, 1000.5}, false).isOk());
        QCOMPARE(s.find(u"6222"_s)->balance, 1500.5);
        QVERIFY(s.modify({u"6222"_s, u"工行基本户"_s, u"工行"_s, u"银行账户"_s, 800}, true).isOk());
        QCOMPARE(s.find(u"6222"_s)->balance, 800.0);

        Query q(t.db(), u"SELECT 机构编号, 摘要, 借方金额, 贷方金额, 余额, 类别名称, 记帐员, 日期 FROM Cas_日记帐表 "
                        u"WHERE 账号 = '6222' ORDER BY 序号"_s);
        q.exec();
        // Creation and each modify write one journal row carrying the balance then stored.
        const QList<QPair<QString, double>> expected = {
            {u"新建帐户信息"_s, 1000.5}, {u"修改帐户内容"_s, 1500.5}, {u"修改帐户内容"_s, 800}};
        for (const auto& [text, balance] : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.text(u"机构编号"_s), u"18"_s);
            QCOMPARE(q.text(u"摘要"_s), text);
            // Journal rows record only the balance; debit and credit add up to zero.
            QCOMPARE(q.num(u"借方金额"_s) + q.num(u"贷方金额"_s), 0.0);
            QCOMPARE(q.num(u"余额"_s), balance);
            QCOMPARE(q.text(u"类别名称"_s), u"银行转账"_s);
            QCOMPARE(q.text(u"记帐员"_s), t.session().userName);
            QCOMPARE(q.date(u"日期"_s), QDate(2026, 12, 13));
        }
        QVERIFY(!q.next());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                       {u"修改帐户信息；帐户编号：6222 账户名称：工行基本户 账户余额 = 800元."_s}),
                 1);

        // Deleting the account keeps its journal rows.
        QVERIFY(s.remove(u"6222"_s).isOk());
        // All three journal rows outlive the account.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Cas_日记帐表"_s), 3);
    }
};

TARVIK_TEST_MAIN(TestOrganisation)
#include "tst_basic_organisation.moc"
