/*
 * Qt Test suite that drives the user-administration window, UserWindow, through its buttons,
 * function tree, rights grid and pop-up menu, then checks both the widgets and the rows stored in
 * Sys_用户信息表 and Sys_用户权限表. The helpers in the anonymous namespace stand in for user gestures:
 * double-clicks on tree nodes, clicks on grid header titles, pop-up actions and ticks in the
 * rights model. storedRights reads the saved flags back as six-character strings. Each test builds
 * its own TestDb and window, so no state carries over between tests. Prompts are captured by
 * t.prompts(), and a confirmation answer must be queued before the action that asks for it. The
 * last test opens the window through MainWindow to check rights for each button.
 */
#include "admin/ui/FunctionTreeWidget.h"
#include "admin/ui/UserWindow.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "forms/DataGrid.h"
#include "shell/MainWindow.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Key clicks such as Ctrl+S and the focus checks only reach an active window. A failing QVERIFY
// here returns from this helper, not from the calling test.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A double-click on a node of the function tree (the signal the view emits
// for it: synthetic double-clicks in quick succession merge into one).
void doubleClickFunction(UserWindow& w, const QString& name) {
    FunctionTreeWidget* tree = w.functionTree();
    // selectName must succeed first so that currentItem() is the named node; emitting the signal
    // directly gives exactly one double-click per call.
    QVERIFY(tree->selectName(name));
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
}

void clickRightTitle(UserWindow& w, const QString& right) {
    QHeaderView* h = w.rightsGrid()->horizontalHeader();
    // Column 0 of the grid holds the function name, so the first right in rightNames() is section
    // 1. A name missing from rightNames() gives -1 + 1 = 0, the function column.
    const int section = int(rightNames().indexOf(right)) + 1;
    // Clicks 5 pixels inside the section's left edge, at half the header's height, so the click
    // lands in the section and not on its border.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
}

void popup(UserWindow& w, const QString& caption) {
    // The first action whose text matches exactly is triggered; trigger() returns void, so
    // returning it simply ends the helper.
    for (QAction* a : w.popupMenu()->actions())
        if (a->text() == caption) return a->trigger();
    QFAIL(qPrintable(u"no pop-up action "_s + caption));
}

void tick(UserWindow& w, int row, const QString& right) {
    const QModelIndex i = w.rightsModel()->index(row, int(rightNames().indexOf(right)) + 1);
    // Writes the check state straight into the model, without going through the view, using the
    // same column mapping as clickRightTitle.
    w.rightsModel()->setData(i, Qt::Checked, Qt::CheckStateRole);
}

void selectUser(UserWindow& w, const QString& userNo) {
    // findRow returns -1 when no row has that 用户编号, which fails the test before any selection is
    // made.
    const int row = w.list()->model()->findRow(u"用户编号"_s, userNo);
    QVERIFY(row >= 0);
    w.list()->selectRow(row);
}

// The stored rights of a user: function → the six flags as "100001".
QStringList storedRights(Database& db, const QString& userNo) {
    QStringList out;
    Query q(db, u"SELECT 功能名称, 新建, 修改, 删除, 打印, 导出, 全查 FROM Sys_用户权限表 WHERE 用户编号 = ? ORDER BY 序号"_s);
    q.bind(userNo).exec();
    while (q.next()) {
        QString flags;
        // Columns 1 to 6 follow the SELECT order 新建, 修改, 删除, 打印, 导出, 全查, and any nonzero value
        // becomes '1'. For example, only 全查 set gives "000001".
        for (int i = 1; i <= 6; ++i) flags += q.value(i).toInt() ? u'1' : u'0';
        out << q.text(0) + u':' + flags;
    }
    return out;
}

} // namespace

class TestAdminUserWindow : public QObject {
    Q_OBJECT
private slots:
    void firstUserOfAnOrganisationWithItsRights() {
        TestDb t;
        // The new admin belongs to organisation 19, and every TestDb also holds administrator
        // 180001, so a count of 1 shows the list holds only this organisation's users.
        t.addUser(u"190000"_s, u"十九管理"_s, {{u"用户管理"_s, u"*"_s}});
        t.actAs(u"190000"_s);
        UserWindow w(t.ctx());
        showActive(w);
        QCOMPARE(w.list()->model()->rowCount(), 1);
        QVERIFY(!w.inputArea()->isEnabled());

        w.press(u"新建"_s);
        // The next number follows 190000 inside the organisation's prefix, and the same "19" is
        // later stored as 机构编号.
        QCOMPARE(w.numberLabel()->text(), u"190001"_s);
        QCOMPARE(w.passwordEdit()->text(), u"802613"_s);
        QVERIFY(w.enabledBox()->isChecked());
        QVERIFY(w.inputArea()->isEnabled());
        QCOMPARE(w.pages()->currentIndex(), 1);
        // A second 新建 while a new record is still open is refused with a prompt instead of
        // starting another record.
        w.press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s);

        // the checks, in order, each with its focus
        w.press(u"保存"_s);
        // The name is checked before the functions, and a failed check moves focus to the box at
        // fault.
        QCOMPARE(t.prompts().last(), u"请输入用户的姓名, 然后再进行保存!"_s);
        QCOMPARE(QApplication::focusWidget(), w.nameEdit());
        w.nameEdit()->setText(u"李四"_s);
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请选择该用户可以使用的功能, 然后再进行保存!"_s);

        // a group adds nothing, a function adds itself
        doubleClickFunction(w, u"生产相关设置"_s);
        // A double-click on a group node adds no row; a repeated function is not added twice, so
        // three double-clicks leave two rows.
        QCOMPARE(w.rightsModel()->rowCount(), 0);
        doubleClickFunction(w, u"入库单录入"_s);
        doubleClickFunction(w, u"入库单录入"_s);
        doubleClickFunction(w, u"操作流水查询"_s);
        QCOMPARE(w.rightsModel()->rowCount(), 2);
        tick(w, 0, u"新建"_s);
        // a title click inverts the right in every row; twice restores it
        clickRightTitle(w, u"全查"_s);
        QCOMPARE(w.rightsModel()->table().rows().at(1).right(u"全查"_s), true);
        clickRightTitle(w, u"新建"_s);
        clickRightTitle(w, u"新建"_s);
        clickRightTitle(w, u"新建"_s);

        t.prompts().clear();
        // Ctrl+S is the shortcut for 保存.
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().texts(), QStringList{u"新的用户已经保存成功，请告知其初始密码，并请其修改，以保证自有利益！"_s});
        QCOMPARE(t.db().scalar(u"SELECT 机构编号 FROM Sys_用户信息表 WHERE 用户编号 = '190001'"_s).toString(), u"19"_s);
        // Only a hash is stored, so the password is checked with verifyPassword and never compared
        // as text.
        QVERIFY(verifyPassword(u"802613"_s, t.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = '190001'"_s).toString()));
        QCOMPARE(storedRights(t.db(), u"190001"_s), (QStringList{u"入库单录入:000001"_s, u"操作流水查询:100001"_s}));
        // After a successful save the window is back in browse mode on page 0, and the list is
        // reloaded with the new user selected.
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Browse);
        QVERIFY(!w.inputArea()->isEnabled());
        QCOMPARE(w.pages()->currentIndex(), 0);
        QCOMPARE(w.list()->model()->rowCount(), 2);
        QCOMPARE(w.list()->model()->value(w.list()->currentRow(), u"用户编号"_s).toString(), u"190001"_s);
        // outside new and modify mode the grid and the pop-up change nothing
        clickRightTitle(w, u"全查"_s);
        popup(w, u"清空"_s);
        QCOMPARE(w.rightsModel()->rowCount(), 2);
        QVERIFY(!(w.rightsModel()->flags(w.rightsModel()->index(0, 1)) & Qt::ItemIsUserCheckable));
    }

    void modifyReplacesTheRightsAsAWhole() {
        TestDb t;
        // The user starts with rights on two functions; saving must drop both, because the saved
        // rights replace the old set as a whole.
        t.addUser(u"180002"_s, u"张三"_s, {{u"入库单录入"_s, u"新建"_s}, {u"出库单录入"_s, u"*"_s}});
        UserWindow w(t.ctx());
        showActive(w);
        selectUser(w, u"180002"_s);
        w.press(u"修改"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Modify);
        QCOMPARE(w.numberLabel()->text(), u"180002"_s);
        QCOMPARE(w.nameEdit()->text(), u"张三"_s);
        QCOMPARE(w.rightsModel()->rowCount(), 2);
        QCOMPARE(w.pages()->currentIndex(), 1);

        popup(w, u"添加全部"_s);
        // 添加全部 adds every grantable function of the loaded tree, so the expected count comes from
        // FunctionTree::load and not from a fixed number.
        const int all = int(FunctionTree::load(t.db()).grantable().size());
        QCOMPARE(w.rightsModel()->rowCount(), all);
        popup(w, u"清空"_s);
        QCOMPARE(w.rightsModel()->rowCount(), 0);
        // "添加该项" on a group adds its functions
        QVERIFY(w.functionTree()->selectName(u"生产相关设置"_s));
        // On a group node, 添加该项 adds its six functions, unlike a double-click on a group, which
        // adds nothing.
        popup(w, u"添加该项"_s);
        QCOMPARE(w.rightsModel()->rowCount(), 6);
        // Delete in the grid removes rows but never the last one
        w.rightsGrid()->setFocus();
        // Seven presses on row 0 against six rows: each press removes one row until a single row
        // is left, which is never deleted.
        for (int i = 0; i < 7; ++i) {
            w.rightsGrid()->setCurrentIndex(w.rightsModel()->index(0, 0));
            QTest::keyClick(w.rightsGrid(), Qt::Key_Delete);
        }
        QCOMPARE(w.rightsModel()->rowCount(), 1);
        // The row left is 包装要求设置, so ticking 打印 gives it "000100".
        tick(w, 0, u"打印"_s);
        w.enabledBox()->setChecked(false);
        w.nameEdit()->setText(u"张三丰"_s);

        t.prompts().clear();
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"修改用户信息保存成功!"_s});
        QCOMPARE(storedRights(t.db(), u"180002"_s), QStringList{u"包装要求设置:000100"_s});
        QCOMPARE(t.db().scalar(u"SELECT 用户姓名 FROM Sys_用户信息表 WHERE 用户编号 = '180002'"_s).toString(), u"张三丰"_s);
        // Unchecking enabledBox stores 生效标志 0, and the list shows it as 否.
        QCOMPARE(t.db().scalar(u"SELECT 生效标志 FROM Sys_用户信息表 WHERE 用户编号 = '180002'"_s).toInt(), 0);
        QCOMPARE(w.list()->model()->value(w.list()->currentRow(), u"生效标志"_s).toString(), u"否"_s);
    }

    void modifyWhileNewAsksAndResetPasswordOnlyWhileModifying() {
        TestDb t;
        t.addUser(u"180002"_s, u"张三"_s, {{u"入库单录入"_s, u""_s}}, u"geheim1"_s);
        UserWindow w(t.ctx());
        showActive(w);
        const auto hash = [&] {
            return t.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = '180002'"_s).toString();
        };
        selectUser(w, u"180002"_s);
        // In browse mode 清除密码 says nothing and leaves the geheim1 hash unchanged.
        w.press(u"清除密码"_s); // browse mode: nothing
        QVERIFY(t.prompts().said.isEmpty());
        QVERIFY(verifyPassword(u"geheim1"_s, hash()));

        w.press(u"新建"_s);
        // The answer No is queued before 修改, so the window stays in New mode.
        t.prompts().confirmAnswers.enqueue(false);
        w.press(u"修改"_s);
        QCOMPARE(t.prompts().last(), u"你正在新增记录,是否取消新增进行修改？"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::New);
        // With Yes queued, 修改 drops the unsaved new record and loads the selected user.
        t.prompts().confirmAnswers.enqueue(true);
        selectUser(w, u"180002"_s);
        w.press(u"修改"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Modify);
        QCOMPARE(w.numberLabel()->text(), u"180002"_s);
        w.press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您正在修改一条记录, 请先完成该次修改后再进行新建!"_s);

        w.press(u"清除密码"_s);
        // The reset password is the same value a new user gets, it is stored as a hash, and the
        // reset is written to Sys_操作流水表.
        QCOMPARE(t.prompts().last(), u"用户编号: 180002 的密码已经设为\"802613\""_s);
        QVERIFY(verifyPassword(u"802613"_s, hash()));
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '初始化用户密码, 用户编号: 180002'"_s));
    }

    void deleteRefusesTheAdministratorAndAsksOnce() {
        TestDb t;
        t.addUser(u"180002"_s, u"张三"_s, {{u"入库单录入"_s, u""_s}});
        UserWindow w(t.ctx());
        showActive(w);
        selectUser(w, u"180001"_s);
        // Administrator 180001 is refused before any confirmation is asked.
        w.press(u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"不能删除管理员的账户信息!"_s});

        selectUser(w, u"180002"_s);
        t.prompts().clear();
        t.prompts().confirmAnswers.enqueue(false);
        // The answer No leaves both the user and the prompt list at just the question.
        QTest::keyClick(w.list()->view(), Qt::Key_Delete); // Delete in the list presses 删除
        QCOMPARE(t.prompts().texts(), QStringList{u"真的要删除选中的用户信息吗？"_s}); // No: nothing more is said
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_用户信息表 WHERE 用户编号 = '180002'"_s));

        // No answer is queued for this second press, and it goes ahead: the user and all its
        // rights rows are removed and the list drops to the administrator alone.
        w.press(u"删除"_s);
        QCOMPARE(t.prompts().said.size(), 2);
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Sys_用户信息表 WHERE 用户编号 = '180002'"_s));
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Sys_用户权限表 WHERE 用户编号 = '180002'"_s));
        QCOMPARE(w.list()->model()->rowCount(), 1);
    }

    // A user saved with one function and no button right opens that function
    // from the menu, but every button that asks for a right refuses.
    void oneFunctionWithoutButtonRights() {
        TestDb t;
        {
            // The admin window is scoped so that it closes before the session switches to the new
            // user, who becomes 180002, next after 180001.
            UserWindow admin(t.ctx());
            showActive(admin);
            admin.press(u"新建"_s);
            admin.nameEdit()->setText(u"王五"_s);
            doubleClickFunction(admin, u"用户管理"_s);
            admin.press(u"保存"_s);
            // A double-click with no ticks stores the function with all six flags at 0.
            QCOMPARE(storedRights(t.db(), u"180002"_s), QStringList{u"用户管理:000000"_s});
        }
        t.actAs(u"180002"_s);
        WindowRegistry registry;
        registerAllWindows(registry);
        // Opening through MainWindow applies the rights checks of the real menu path; the window
        // is then found by its form name.
        MainWindow main(t.ctx(), registry);
        main.show();
        t.prompts().clear();
        main.clickFunction(u"用户管理"_s);
        auto* w = qobject_cast<UserWindow*>(main.findWindow(u"Sys_EnterUserInfoForm"_s));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"用户管理"_s);
        QVERIFY(t.prompts().said.isEmpty());
        // Each of 新建, 修改 and 删除 needs its own flag, so each click only shows noRightMessage().
        for (const QString& b : {u"新建"_s, u"修改"_s, u"删除"_s}) {
            t.prompts().clear();
            QTest::mouseClick(w->button(b), Qt::LeftButton);
            QCOMPARE(t.prompts().texts(), QStringList{noRightMessage()});
        }
        QCOMPARE(w->mode(), MasterDataWindow::Mode::Browse);
        // The count of 2 (administrator plus 180002) shows that no refused action wrote a row.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Sys_用户信息表"_s).toInt(), 2);
        // the other administration functions stay closed to this user
        t.prompts().clear();
        // 数据库备份 is not among this user's functions, so it is refused and no backup window is
        // opened.
        main.clickFunction(u"数据库备份"_s);
        QCOMPARE(t.prompts().texts(), QStringList{noRightMessage()});
        QVERIFY(!main.findWindow(u"Sys_BackupDataBaseForm"_s));
    }
};

TARVIK_TEST_MAIN(TestAdminUserWindow)
#include "tst_admin_user_window.moc"
