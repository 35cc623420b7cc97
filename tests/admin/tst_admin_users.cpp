/*
 * Tests the user administration functions: proposing user numbers, saving new and changed users
 * with their function rights, and deleting users. They also cover the rights table editor,
 * password reset and change, favourites with workstation settings, and the demo seed. Each test
 * starts from a fresh TestDb that already holds user 180001 of organisation 18, the administrator.
 * Results are checked by reading the tables directly through the helpers below. Confirmation
 * dialogs are answered by queuing answers on t.prompts().
 */
#include "admin/Favourites.h"
#include "admin/Password.h"
#include "admin/Users.h"
#include "core/DemoPlant.h"
#include "core/Login.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "support/TestMain.h"

#include <QFile>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Reads the first column of the query's result as an int; the tests use it for COUNT(*)
// before-and-after comparisons.
int count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

// The names come back in 序号 order, so each comparison also checks the order in which the rights
// were saved.
QStringList functionsOf(Database& db, const QString& userNo) {
    QStringList out;
    Query q(db, u"SELECT 功能名称 FROM Sys_用户权限表 WHERE 用户编号 = ? ORDER BY 序号"_s);
    q.bind(userNo).exec();
    while (q.next()) out << q.text(0);
    return out;
}

// Because of the descending order, the first row is the log entry with the highest 序号, the one
// written last.
QString lastLogLine(Database& db) {
    return db.scalar(u"SELECT 操作内容 FROM Sys_操作流水表 ORDER BY 序号 DESC"_s).toString();
}

// Every draft uses the initial password 802613 so tests can log in with it afterwards. Each
// function becomes a row with no button rights set.
UserDraft draft(const QString& no, const QString& name, const QStringList& functions) {
    UserDraft d;
    d.userNo = no;
    d.name = name;
    d.initialPassword = u"802613"_s;
    for (const QString& f : functions) d.rights.append(f);
    return d;
}

// Makes the database itself refuse one function name, so that a save fails
// after the old rights were deleted.
void refuseFunctionInDatabase(Database& db, const QString& function) {
    // PostgreSQL needs a trigger function plus a trigger, while SQLite puts the condition in WHEN
    // and aborts with RAISE. Either way, inserting the named function fails inside the database
    // while other inserts succeed.
    if (db.isPostgres()) {
        db.exec(u"CREATE FUNCTION tst_refuse() RETURNS trigger AS $$ BEGIN "
                u"IF NEW.功能名称 = '"_s + function + u"' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END "
                u"$$ LANGUAGE plpgsql"_s);
        db.exec(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON Sys_用户权限表 FOR EACH ROW EXECUTE FUNCTION tst_refuse()"_s);
    } else {
        db.exec(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON Sys_用户权限表 WHEN NEW.功能名称 = '"_s + function +
                u"' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    }
}

} // namespace

class TestAdminUsers : public QObject {
    Q_OBJECT
private slots:
    // A proposed number is the organisation code followed by four digits. It is one past the
    // highest number already used in that organisation, or 0001 for the first user.
    void proposedNumbers_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("organ");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of an organisation") << QStringList{} << u"19"_s << u"190001"_s;
        QTest::newRow("highest + 1") << QStringList{u"180007"_s, u"180003"_s} << u"18"_s << u"180008"_s;
        QTest::newRow("other organisations do not count") << QStringList{u"180007"_s} << u"19"_s << u"190001"_s;
    }
    void proposedNumbers() {
        QFETCH(QStringList, existing);
        QFETCH(QString, organ);
        QFETCH(QString, expected);
        TestDb t;
        // Users are named by the last digit of their number; only the numbers matter to the
        // proposal.
        for (const QString& no : existing) t.addUser(no, u"用户"_s + no.right(1));
        // In the "highest + 1" row the existing numbers are 180001 from the seed plus 180007 and
        // 180003, so the highest is 180007 and the proposal is 180008, whatever order the users
        // were added in.
        const auto r = proposeUserNo(t.db(), organ);
        QVERIFY2(r.isOk(), qPrintable(r.message()));
        QCOMPARE(r.value(), expected);
    }

    void newUserIsSavedWithHashAndRights() {
        TestDb t;
        const QString no = proposeUserNo(t.db(), u"18"_s).value();
        UserDraft d = draft(no, u"仓管王"_s, {u"入库单录入"_s, u"出库单录入"_s});
        // Column 0 of row 0 is set, and the check below reads it as the 新建 right on 入库单录入.
        d.rights.setRight(0, 0, true);
        QVERIFY(saveNewUser(t.ctx(), d).isOk());

        const QString stored = t.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s, {no}).toString();
        // The stored value must be a password hash, not the plain initial password.
        QVERIFY(isPasswordHash(stored));
        QCOMPARE(functionsOf(t.db(), no), (QStringList{u"入库单录入"_s, u"出库单录入"_s}));
        QVERIFY(hasRight(t.db(), no, u"入库单录入"_s, u"新建"_s));
        QCOMPARE(lastLogLine(t.db()), u"新建用户，用户编号："_s + no + u" 用户姓名：仓管王"_s);
        QVERIFY(t.prompts().saidText(u"新的用户已经保存成功，请告知其初始密码，并请其修改，以保证自有利益！"_s));
        // The new user logs in with the initial password.
        QVERIFY(login(t.ctx(), no, u"802613"_s).isOk());
        // Logging in with the initial password works against the stored hash, and the session then
        // carries the new user's name.
        QCOMPARE(t.session().userName, u"仓管王"_s);
    }

    // Each row gives the refusal message and the form field it points to. Two spaces count as no
    // name. 180001 is taken by the seeded administrator, 190001 belongs to organisation 19 rather
    // than 18, and the long name has 13 characters against a limit of 12.
    void newUserRefusals_data() {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QStringList one{u"入库单录入"_s};
        QTest::newRow("no name") << u"180002"_s << u"  "_s << one << u"请输入用户的姓名, 然后再进行保存!"_s << u"用户姓名"_s;
        QTest::newRow("no function") << u"180002"_s << u"张三"_s << QStringList{}
                                     << u"请选择该用户可以使用的功能, 然后再进行保存!"_s << u"功能选择"_s;
        QTest::newRow("no number") << u""_s << u"张三"_s << one << u"用户编号为空，请先选择机构以生成用户编号!"_s
                                   << u"机构名称"_s;
        QTest::newRow("number taken") << u"180001"_s << u"张三"_s << one << u"用户编号 180001 已经被使用，请重新新建!"_s
                                      << u"机构名称"_s;
        QTest::newRow("number of another organisation")
            << u"190001"_s << u"张三"_s << one << u"用户编号必须是机构编号 18 后跟4位数字!"_s << u"机构名称"_s;
        QTest::newRow("name too long") << u"180002"_s << u"一二三四五六七八九十一二三"_s << one
                                       << u"“用户姓名”最多只能输入12个字，请修改！"_s << u"用户姓名"_s;
    }
    void newUserRefusals() {
        QFETCH(QString, no);
        QFETCH(QString, name);
        QFETCH(QStringList, functions);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        // Counting both tables before and after shows a refused save writes no user and no rights.
        const int users = count(t.db(), u"SELECT COUNT(*) FROM Sys_用户信息表"_s);
        const int rights = count(t.db(), u"SELECT COUNT(*) FROM Sys_用户权限表"_s);
        const Result r = saveNewUser(t.ctx(), draft(no, name, functions));
        QCOMPARE(r.message(), message);
        QCOMPARE(r.field(), field);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_用户信息表"_s), users);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_用户权限表"_s), rights);
    }

    // A user holding only 修改 on 用户管理 can neither create nor delete users, so each of those actions
    // is checked against its own right.
    void gateRefusesWithoutRight() {
        TestDb t;
        t.addUser(u"180002"_s, u"采购李"_s, {{u"用户管理"_s, u"修改"_s}});
        t.actAs(u"180002"_s);
        QCOMPARE(saveNewUser(t.ctx(), draft(u"180003"_s, u"张三"_s, {u"入库单录入"_s})).message(), noRightMessage());
        QCOMPARE(deleteUser(t.ctx(), u"180001"_s).message(), noRightMessage());
    }

    // The administrator's account is refused before any confirmation is asked. Deleting another
    // user removes its rights and favourite rows as well and writes a log line. An empty number
    // gets its own message.
    void deleting() {
        TestDb t;
        // The administrator's account stays.
        QCOMPARE(deleteUser(t.ctx(), u"180001"_s).message(), u"不能删除管理员的账户信息!"_s);
        QVERIFY(findUser(t.db(), u"180001"_s));

        t.addUser(u"180002"_s, u"采购李"_s, {{u"采购单录入"_s, u"*"_s}});
        t.db().exec(u"INSERT INTO Sys_喜爱功能表 (用户编号, 功能名称) VALUES ('180002', '采购单录入')"_s);
        // The queued No makes the first delete fail and keep the user; the next call has no queued
        // answer and goes ahead.
        t.prompts().confirmAnswers.enqueue(false);
        QVERIFY(!deleteUser(t.ctx(), u"180002"_s).isOk());
        QVERIFY(findUser(t.db(), u"180002"_s));

        QVERIFY(deleteUser(t.ctx(), u"180002"_s).isOk());
        QVERIFY(t.prompts().saidText(u"真的要删除选中的用户信息吗？"_s));
        QVERIFY(!findUser(t.db(), u"180002"_s));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_用户权限表 WHERE 用户编号 = '180002'"_s), 0);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_喜爱功能表 WHERE 用户编号 = '180002'"_s), 0);
        QCOMPARE(lastLogLine(t.db()), u"删除用户管理 信息 编号: 180002 名称: 采购李"_s);
        QCOMPARE(deleteUser(t.ctx(), QString()).message(), u"没有可以删除的记录, 请重新选择!"_s);
    }

    // A changed user's rights are replaced as a whole: 采购单录入 stays as a function but loses its 新建
    // right, and 采购单查询 is gone.
    void rightsAreReplacedAsAWhole() {
        TestDb t;
        t.addUser(u"180002"_s, u"采购李"_s, {{u"采购单录入"_s, u"新建"_s}, {u"采购单查询"_s, u""_s}});
        UserDraft d = draft(u"180002"_s, u"采购李四"_s, {u"供应商管理"_s, u"采购单录入"_s});
        QVERIFY(saveModifiedUser(t.ctx(), d).isOk());
        QCOMPARE(functionsOf(t.db(), u"180002"_s), (QStringList{u"供应商管理"_s, u"采购单录入"_s}));
        QVERIFY(!hasRight(t.db(), u"180002"_s, u"采购单录入"_s, u"新建"_s));
        QCOMPARE(lastLogLine(t.db()), u"修改用户，用户编号：180002 用户姓名：采购李四"_s);

        // A save that fails after the old rights were deleted keeps them all.
        refuseFunctionInDatabase(t.db(), u"采购单审批"_s);
        // The trigger makes the insert of 采购单审批 fail after the old rights were deleted and 入库单录入
        // was written. The whole save must be undone: the rights, the name and the number of log
        // lines all stay as they were. The error arrives as a thrown DbError, not as a Result.
        const int logLines = count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s);
        d.name = u"改不了"_s;
        d.rights = RightsTable();
        d.rights.append(u"入库单录入"_s);
        d.rights.append(u"采购单审批"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, saveModifiedUser(t.ctx(), d));
        QCOMPARE(functionsOf(t.db(), u"180002"_s), (QStringList{u"供应商管理"_s, u"采购单录入"_s}));
        QCOMPARE(findUser(t.db(), u"180002"_s)->name, u"采购李四"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s), logLines);

        // A duplicate is refused before anything is written.
        d.rights = RightsTable({RightRow{u"入库单录入"_s, {}}, RightRow{u"入库单录入"_s, {}}});
        // A function listed twice is refused with a message, and the rights stay as they were.
        QVERIFY(saveModifiedUser(t.ctx(), d).message().contains(u"出现了两次"_s));
        QCOMPARE(functionsOf(t.db(), u"180002"_s), (QStringList{u"供应商管理"_s, u"采购单录入"_s}));
    }

    // A function without any button rights still grants the function itself: hasRight with an
    // empty right name is true, every named right is false, and other functions are false.
    void oneFunctionWithoutButtonRights() {
        TestDb t;
        QVERIFY(saveNewUser(t.ctx(), draft(u"180002"_s, u"张三"_s, {u"入库单录入"_s})).isOk());
        const auto loaded = loadUserRights(t.ctx(), u"180002"_s);
        QVERIFY(loaded.isOk());
        QCOMPARE(loaded.value().rows(), (QList<RightRow>{RightRow{u"入库单录入"_s, {}}}));
        QVERIFY(hasRight(t.db(), u"180002"_s, u"入库单录入"_s, u""_s));
        for (const QString& right : rightNames()) QVERIFY(!hasRight(t.db(), u"180002"_s, u"入库单录入"_s, right));
        QVERIFY(!hasRight(t.db(), u"180002"_s, u"出库单录入"_s, u""_s));

        // Loading rights for a number with no user row returns a message instead of an empty
        // table.
        QCOMPARE(loadUserRights(t.ctx(), u"990001"_s).message(), u"您输入的用户在系统中没有定义过, 请重新输入!"_s);
    }

    void rightsTableActions() {
        TestDb t;
        // Code 09 is a group, so adding it directly adds nothing. addUnder adds only the non-group
        // functions below it, skipping subgroups such as 生产相关设置, and returns how many it added. A
        // repeat adds nothing, and code 1001 adds the single function 用户管理.
        const FunctionTree tree = FunctionTree::load(t.db());
        RightsTable rt;
        // A double-click on a group adds nothing; "添加该项" on it adds its functions only.
        QCOMPARE(rt.addFromTree(tree, u"09"_s), 0);
        const int underBasics = rt.addUnder(tree, u"09"_s);
        QVERIFY(underBasics > 0);
        QVERIFY(!rt.contains(u"生产相关设置"_s)); // a group under the module
        for (const RightRow& r : rt.rows()) QVERIFY(!tree.findByName(r.function)->isGroup);
        QCOMPARE(rt.addUnder(tree, u"09"_s), 0); // nothing twice
        QCOMPARE(rt.addFromTree(tree, u"1001"_s), 1);
        QCOMPARE(rt.rows().last().function, u"用户管理"_s);

        // Inverting a column twice restores it, row by row.
        rt.setRight(0, 5, true);
        const RightsTable before = rt;
        // Column 5 is read as 全查. Inverting flips each row on its own, so row 0 goes from set to
        // clear and row 1 from clear to set, and a second inversion gives back an equal table.
        rt.invertRight(5);
        QVERIFY(!rt.rows().at(0).right(u"全查"_s));
        QVERIFY(rt.rows().at(1).right(u"全查"_s));
        rt.invertRight(5);
        QCOMPARE(rt, before);

        // addAll returns the full count of grantable functions even though some were already in
        // the table, and it never adds the group 系统功能模块.
        QCOMPARE(rt.addAll(tree), int(tree.grantable().size()));
        QVERIFY(!rt.contains(u"系统功能模块"_s));
        rt.clear();
        rt.append(u"用户管理"_s);
        // The last row cannot be removed: removeAt returns false and the table keeps its single
        // row.
        QVERIFY(!rt.removeAt(0)); // the last row stays
        QCOMPARE(rt.size(), 1);
    }

    // The reset password comes from the Security/InitialPassword setting, here 135790, not from
    // 802613. The prompt tells the administrator the new value, and the user can log in with it.
    void passwordReset() {
        TestDb t;
        t.settings().setValue(u"Security"_s, u"InitialPassword"_s, u"135790"_s);
        t.addUser(u"180002"_s, u"张三"_s, {{u"入库单录入"_s, u""_s}}, u"mine-123"_s);
        QVERIFY(resetPassword(t.ctx(), u"180002"_s).isOk());
        QCOMPARE(lastLogLine(t.db()), u"初始化用户密码, 用户编号: 180002"_s);
        QCOMPARE(t.prompts().last(), u"用户编号: 180002 的密码已经设为\"135790\""_s);
        QVERIFY(login(t.ctx(), u"180002"_s, u"135790"_s).isOk());
    }

    // An empty message means the change is saved. Length is counted in bytes, two for each Chinese
    // character. abcd (4 bytes) and 密码 (4 bytes) are refused, while abcde (5 bytes) and 新密码 (6
    // bytes) are accepted. The old password is compared case-sensitively.
    void passwordChange_data() {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("saved") << u"Secret1"_s << u"abcde"_s << u"abcde"_s << u""_s;
        QTest::newRow("three Chinese characters are six bytes") << u"Secret1"_s << u"新密码"_s << u"新密码"_s << u""_s;
        QTest::newRow("no old") << u""_s << u"abcde"_s << u"abcde"_s << u"请输入旧密码，然后输入新的密码再进行保存！"_s;
        QTest::newRow("old in other case") << u"secret1"_s << u"abcde"_s << u"abcde"_s
                                           << u"您所输入的旧不密码不正确，请重新输入！"_s;
        QTest::newRow("no new") << u"Secret1"_s << u""_s << u""_s << u"请输入新密码，登录不能为空，因为这样太不安全了！"_s;
        QTest::newRow("four characters") << u"Secret1"_s << u"abcd"_s << u"abcd"_s
                                         << u"请输入超过5位的密码，以保证安全，谢谢合作！"_s;
        QTest::newRow("two Chinese characters are four bytes")
            << u"Secret1"_s << u"密码"_s << u"密码"_s << u"请输入超过5位的密码，以保证安全，谢谢合作！"_s;
        QTest::newRow("repeat differs") << u"Secret1"_s << u"abcde"_s << u"abcdf"_s
                                        << u"您所输入两次的密码不一致，请重新输入！"_s;
    }
    void passwordChange() {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        TestDb t;
        t.addUser(u"180002"_s, u"张三"_s, {}, u"Secret1"_s);
        t.actAs(u"180002"_s);
        const Result r = changePassword(t.ctx(), oldPw, newPw, repeat);
        QCOMPARE(r.message(), message);
        const QString stored = t.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = '180002'"_s).toString();
        // On success the stored value verifies against the new password; on any refusal it still
        // verifies against Secret1, so a refused change writes nothing.
        QCOMPARE(verifyPassword(message.isEmpty() ? newPw : u"Secret1"_s, stored), true);
        if (message.isEmpty()) {
            QCOMPARE(lastLogLine(t.db()), u"修改登录密码, 用户编号: 180002"_s);
            QVERIFY(isPasswordHash(stored));
        }
    }

    // A stored value in the form encodePassword produces is still accepted as the old password,
    // and after the change the user logs in with the new one.
    void passwordChangeAcceptsOldScrambledValue() {
        TestDb t;
        t.addUser(u"180002"_s, u"张三"_s);
        t.db().exec(u"UPDATE Sys_用户信息表 SET 用户密码 = ? WHERE 用户编号 = '180002'"_s, {encodePassword(u"old99"_s)});
        t.actAs(u"180002"_s);
        QVERIFY(changePassword(t.ctx(), u"old99"_s, u"new-pass"_s, u"new-pass"_s).isOk());
        QVERIFY(login(t.ctx(), u"180002"_s, u"new-pass"_s).isOk());
    }

    // Groups such as 01 are refused, and at most nine favourites are allowed. A duplicate is
    // refused before the limit is checked, and a tenth distinct function is refused once nine are
    // in. After one removal, eight are saved, reloaded and logged.
    void favourites() {
        TestDb t;
        const FunctionTree tree = FunctionTree::load(t.db());
        FavouritesList list = FavouritesList::load(t.db(), u"180001"_s, tree);
        QVERIFY(list.isEmpty());
        QCOMPARE(list.add(tree, u"01"_s).message(), u"该功能为功能组, 不能被选择!"_s);
        const QList<FunctionNode> functions = tree.grantable();
        for (int i = 0; i < 9; ++i) QVERIFY(list.add(tree, functions.at(i).code).isOk());
        QCOMPARE(list.add(tree, functions.at(0).code).message(), u"您所选择的功能已经加入过, 无需重复加入!"_s);
        QCOMPARE(list.add(tree, functions.at(9).code).message(), u"您设置的常功能数量已经满了, 不能再增加了!"_s);
        QCOMPARE(list.size(), 9);
        list.removeAt(0);

        // Saving without a WorkstationChoice must not create the settings file.
        QVERIFY(saveFavourites(t.ctx(), list).isOk());
        QCOMPARE(favouriteFunctions(t.db(), u"180001"_s), list.names());
        QCOMPARE(lastLogLine(t.db()), u"设置常用功能信息!"_s);
        QVERIFY(t.prompts().saidText(u"您设置的常用功能信息已经保存成功!"_s));
        // The drop-downs were not touched: the settings file is not written.
        QVERIFY(!QFile::exists(t.settings().path()));
        QCOMPARE(FavouritesList::load(t.db(), u"180001"_s, tree).names(), list.names());

        // Clearing asks first; No keeps everything.
        list.clear();
        // An empty list asks for confirmation first; the queued No returns an empty message and
        // keeps all eight rows, and the next save with no queued answer clears them.
        t.prompts().confirmAnswers.enqueue(false);
        QVERIFY(saveFavourites(t.ctx(), list).message().isEmpty());
        QCOMPARE(favouriteFunctions(t.db(), u"180001"_s).size(), 8);
        QVERIFY(saveFavourites(t.ctx(), list).isOk());
        QVERIFY(favouriteFunctions(t.db(), u"180001"_s).isEmpty());
        QCOMPARE(lastLogLine(t.db()), u"清空常用功能信息!"_s);
    }

    // Only the chosen picture folder is written. The IME key is left out of the file, and reading
    // the file back still gives the IME in use before the save. The input method choices list that
    // IME exactly once and mark it as current.
    void workstationSettingsOnlyWhenChosen() {
        TestDb t;
        const QString ime = t.settings().imeName();
        WorkstationChoice choice;
        choice.pictureFolder = u"Spring"_s;
        FavouritesList list;
        list.add(FunctionTree::load(t.db()), u"1001"_s);
        QVERIFY(saveFavourites(t.ctx(), list, choice).isOk());
        Settings reread(t.settings().path());
        QVERIFY(reread.load());
        QCOMPARE(reread.picturePath(), u"Spring"_s);
        QVERIFY(!reread.contains(u"DefaultIME"_s, u"IMEName"_s));
        QCOMPARE(reread.imeName(), ime);

        const SettingChoices ims = inputMethodChoices(t.settings());
        QCOMPARE(ims.entries.value(ims.current), ime);
        QCOMPARE(ims.entries.count(ime), 1);
    }

    // The demo seed leaves three users in organisation 18. The second can log in with 802613 and
    // holds 新建 but not 删除 on 入库单录入. Two memos are left open.
    void demoUsersCanLogIn() {
        TestDb t;
        DemoContext demo{t.ctx()};
        seedAdminDemo(demo);
        const QList<UserRow> users = listUsers(t.db(), u"18"_s);
        QCOMPARE(users.size(), 3);
        QVERIFY(login(t.ctx(), users.at(1).userNo, u"802613"_s).isOk());
        QVERIFY(hasRight(t.db(), users.at(1).userNo, u"入库单录入"_s, u"新建"_s));
        QVERIFY(!hasRight(t.db(), users.at(1).userNo, u"入库单录入"_s, u"删除"_s));
        QCOMPARE(openMemos(t.db(), u"18"_s).size(), 2);
    }
};

TARVIK_TEST_MAIN(TestAdminUsers)
#include "tst_admin_users.moc"
