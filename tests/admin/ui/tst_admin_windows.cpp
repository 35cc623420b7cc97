/*
 * Qt Test suite for four administration windows: password change, favourite functions, database
 * backup with a restore of its file, and the operation-log query. Each test builds its own TestDb,
 * which acts as user 180001 unless a test switches it, and checks the stored state through small
 * SQL helpers. CountingHost stands in as the WindowHost, so favourite saves can be counted without
 * a main window. Data-driven tests pair a _data function, which lists rows, with a test that reads
 * them through QFETCH.
 */
#include "admin/ui/BackupWindow.h"
#include "admin/ui/FavouritesWindow.h"
#include "admin/ui/FunctionTreeWidget.h"
#include "admin/ui/PasswordWindow.h"
#include "admin/ui/WorkflowWindow.h"
#include "core/Passwords.h"
#include "core/Restore.h"
#include "forms/DataGrid.h"
#include "support/TestMain.h"

#include <QDateEdit>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QString storedHash(TestDb& t, const QString& userNo) {
    // The user number is bound as a parameter; the result is the stored hash, compared only for
    // change or with verifyPassword.
    return t.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s, {userNo}).toString();
}

QStringList storedFavourites(Database& db, const QString& userNo) {
    QStringList out;
    // Ordered by 序号, so the list follows the order in which favourites were saved.
    Query q(db, u"SELECT 功能名称 FROM Sys_喜爱功能表 WHERE 用户编号 = ? ORDER BY 序号"_s);
    q.bind(userNo).exec();
    while (q.next()) out << q.text(0);
    return out;
}

class CountingHost : public WindowHost {
public:
    // openWindow always returns nullptr; only the number of refreshFavourites calls is recorded.
    FunctionWindow* openWindow(const QString&, const QString&) override { return nullptr; }
    void refreshFavourites() override { ++refreshed; }
    int refreshed = 0;
};

// A column's values as the grid shows them, top to bottom.
QStringList gridColumn(DataGrid* grid, const QString& column) {
    QStringList out;
    // rowsInViewOrder gives model rows in display order, so a sorted grid reads top to bottom, as
    // a user sees it.
    for (int r : grid->rowsInViewOrder()) out << grid->model()->value(r, column).toString();
    return out;
}

} // namespace

class TestAdminWindows : public QObject {
    Q_OBJECT
private slots:
    // ---- 修改密码 ----

    void passwordBoxesAreCheckedWhenLeft() {
        TestDb t;
        PasswordWindow w(t.ctx());
        showActive(w);
        // The label shows the session's user, 180001 by default.
        QCOMPARE(w.userLabel()->text(), u"180001"_s);
        w.oldEdit()->setFocus();
        QTest::keyClicks(w.oldEdit(), u"802613X"_s);
        // The old password is checked when the box is left: a wrong one shows the prompt, clears
        // the box and keeps focus there.
        QTest::keyClick(w.oldEdit(), Qt::Key_Tab);
        QCOMPARE(t.prompts().texts(), QStringList{u"您所输入的旧不密码不正确，请重新输入！"_s});
        QVERIFY(w.oldEdit()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w.oldEdit());

        QTest::keyClicks(w.oldEdit(), u"802613"_s);
        QTest::keyClick(w.oldEdit(), Qt::Key_Return); // Enter moves on like Tab
        // The count stays at 1, so a correct old password adds no prompt.
        QCOMPARE(t.prompts().said.size(), 1);
        QCOMPARE(QApplication::focusWidget(), w.newEdit());
        w.newEdit()->setText(u"密码"_s); // four bytes
        QTest::keyClick(w.newEdit(), Qt::Key_Tab);
        // The new password is checked on leaving its box: too short shows the prompt and keeps
        // focus in the box.
        QCOMPARE(t.prompts().last(), u"请输入超过5位的密码，以保证安全，谢谢合作！"_s);
        QCOMPARE(QApplication::focusWidget(), w.newEdit());
    }

    void passwordSave_data() {
        // Each row gives the three inputs, the only message expected, and the caption of the box
        // that should get focus; an empty focus means the save went through.
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no old") << u""_s << u"neues1"_s << u"neues1"_s
                                << u"请输入旧密码，然后输入新的密码再进行保存！"_s << u"旧密码"_s;
        QTest::newRow("wrong old") << u"802614"_s << u"neues1"_s << u"neues1"_s
                                   << u"您所输入的旧不密码不正确，请重新输入！"_s << u"旧密码"_s;
        // The user's stored password is 802613A, so 802613a fails and shows that the comparison is
        // case-sensitive.
        QTest::newRow("old in other case") << u"802613a"_s << u"neues1"_s << u"neues1"_s
                                           << u"您所输入的旧不密码不正确，请重新输入！"_s << u"旧密码"_s;
        QTest::newRow("no new") << u"802613"_s << u""_s << u""_s
                                << u"请输入新密码，登录不能为空，因为这样太不安全了！"_s << u"新密码"_s;
        QTest::newRow("repeat differs") << u"802613"_s << u"neues1"_s << u"neues2"_s
                                        << u"您所输入两次的密码不一致，请重新输入！"_s << u"新密码"_s;
        QTest::newRow("changed") << u"802613"_s << u"neues1"_s << u"neues1"_s
                                 << u"用户密码修改成功, 下次登录时请使用新的密码!"_s << u""_s;
    }

    // Ctrl+S while still in the boxes: the save checks everything itself.
    void passwordSave() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb t;
        // Only this row switches to a user with a mixed-case password; the other rows run as
        // 180001.
        if (QByteArray(QTest::currentDataTag()) == "old in other case") {
            t.addUser(u"180002"_s, u"张三"_s, {}, u"802613A"_s);
            t.actAs(u"180002"_s);
        }
        // The hash before the save, so that any change to it can be detected afterwards.
        const QString before = storedHash(t, t.session().userNo);
        PasswordWindow w(t.ctx());
        showActive(w);
        // Focus jumps straight to the last box and setText fires no leave checks, so every message
        // comes from the save's own checks.
        w.repeatEdit()->setFocus(); // from the first box, still empty: nothing is checked on leaving it
        w.oldEdit()->setText(oldPassword);
        w.newEdit()->setText(newPassword);
        w.repeatEdit()->setText(repeated);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().texts(), QStringList{message});
        // The hash must change exactly when the row expects success, and must not change
        // otherwise.
        const bool changed = focus.isEmpty();
        QCOMPARE(storedHash(t, t.session().userNo) != before, changed);
        if (changed) {
            QVERIFY(verifyPassword(newPassword, storedHash(t, t.session().userNo)));
            // A successful change is also logged in Sys_操作流水表 with the user number.
            QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                                  {u"修改登录密码, 用户编号: "_s + t.session().userNo}));
        } else {
            // field() looks up the box by the caption given in the data row.
            QCOMPARE(QApplication::focusWidget(), w.field(focus));
        }
        if (QByteArray(QTest::currentDataTag()) == "repeat differs") {
            // Two different new passwords clear both boxes, so they must be typed again.
            QVERIFY(w.newEdit()->text().isEmpty());
            QVERIFY(w.repeatEdit()->text().isEmpty());
        }
    }

    // ---- 喜欢功能设置 ----

    void favouritesUpToNineThenSaved() {
        TestDb t;
        // One favourite already stored, which the window loads into its grid when it opens.
        t.db().exec(u"INSERT INTO Sys_喜爱功能表 (用户编号, 功能名称) VALUES ('180001', '关于软件')"_s);
        CountingHost host;
        FavouritesWindow w(t.ctx());
        w.setHost(&host);
        showActive(w);
        QCOMPARE(gridColumn(w.grid(), u"功能名称"_s), QStringList{u"关于软件"_s});
        // The button is looked up by object name.
        auto* add = w.findChild<QPushButton*>(u"加入"_s);
        const auto choose = [&](const QString& name) {
            QVERIFY(w.functionTree()->selectName(name));
            QTest::mouseClick(add, Qt::LeftButton);
        };
        choose(u"生产相关设置"_s);
        // A group node is refused, and a function already in the grid is refused as a duplicate.
        QCOMPARE(t.prompts().last(), u"该功能为功能组, 不能被选择!"_s);
        choose(u"关于软件"_s);
        QCOMPARE(t.prompts().last(), u"您所选择的功能已经加入过, 无需重复加入!"_s);
        t.prompts().clear();
        const QStringList more = {u"入库单录入"_s, u"出库单录入"_s, u"用户管理"_s, u"修改密码"_s, u"电晕方式设置"_s,
                                  u"胶粒配方设置"_s, u"生产机台设置"_s, u"复合方式设置"_s};
        // Eight more on top of the stored one makes nine, the limit; none of them prompts.
        for (const QString& name : more) choose(name);
        QVERIFY(t.prompts().said.isEmpty());
        choose(u"制袋类型设置"_s);
        // The tenth is refused and the grid stays at 9 rows.
        QCOMPARE(t.prompts().texts(), QStringList{u"您设置的常功能数量已经满了, 不能再增加了!"_s});
        QCOMPARE(w.grid()->model()->rowCount(), 9);

        // remove the first with Delete in the grid, then the tenth fits
        w.grid()->selectRow(0);
        // Delete on the selected row 0 removes the stored 关于软件, which leaves room for one more.
        QTest::keyClick(w.grid()->view(), Qt::Key_Delete);
        choose(u"制袋类型设置"_s);
        QCOMPARE(w.grid()->model()->rowCount(), 9);

        t.prompts().clear();
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"您设置的常用功能信息已经保存成功!"_s});
        // The saved order is the grid's order, and one save triggers exactly one host refresh.
        QCOMPARE(storedFavourites(t.db(), u"180001"_s), more + QStringList{u"制袋类型设置"_s});
        QCOMPARE(host.refreshed, 1);
    }

    void emptyFavouritesAreConfirmed() {
        TestDb t;
        t.db().exec(u"INSERT INTO Sys_喜爱功能表 (用户编号, 功能名称) VALUES ('180001', '关于软件')"_s);
        CountingHost host;
        FavouritesWindow w(t.ctx());
        w.setHost(&host);
        showActive(w);
        // 清空 empties only the grid; nothing is written until 保存.
        QTest::mouseClick(w.findChild<QPushButton*>(u"清空"_s), Qt::LeftButton);
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        t.prompts().confirmAnswers.enqueue(false);
        // Saving an empty list asks first; with No, the stored row stays and the host is not
        // refreshed.
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"您真要取消所有的常用功能吗？"_s}); // No: nothing more
        QCOMPARE(storedFavourites(t.db(), u"180001"_s), QStringList{u"关于软件"_s});
        QCOMPARE(host.refreshed, 0);
        // With no No queued, the empty list is saved and the host is refreshed once.
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您设置的常用功能信息已经保存成功!"_s);
        QVERIFY(storedFavourites(t.db(), u"180001"_s).isEmpty());
        QCOMPARE(host.refreshed, 1);
    }

    // ---- 数据库备份 ----

    void backupMadeByTheWindowRestores() {
        TestDb t;
        const bool pg = t.db().isPostgres();
        // On PostgreSQL the backup and the restore need the external pg_dump and pg_restore tools;
        // the test is skipped when they are not found.
        if (pg && (QStandardPaths::findExecutable(u"pg_dump"_s).isEmpty() ||
                   QStandardPaths::findExecutable(u"pg_restore"_s).isEmpty()))
            QSKIP("pg_dump / pg_restore are not installed");
        const QString folder = t.tempDir() + u"/备份"_s;
        // The window reads the target folder from setting Backup/Folder and shows it with native
        // separators.
        t.settings().setValue(u"Backup"_s, u"Folder"_s, folder);
        t.addUser(u"180002"_s, u"备份前"_s);
        BackupWindow w(t.ctx());
        showActive(w);
        QVERIFY(w.choice(BackupKind::Full)->isChecked());
        QVERIFY(w.folderLabel()->text().contains(QDir::toNativeSeparators(folder)));
        // The spy is attached before the press, so a backup that finishes at once is still
        // counted.
        QSignalSpy done(&w, &BackupWindow::backupFinished);
        w.press(u"备份"_s);
        // The backup either ran synchronously, so the signal has already fired, or it is still
        // running; the wait is up to 60 seconds.
        QVERIFY(w.isRunning() || done.size() == 1);
        QVERIFY(done.size() == 1 || done.wait(60000));
        // The first signal argument is the success flag.
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(!w.isRunning());
        QCOMPARE(t.prompts().said.size(), 1);
        QVERIFY(t.prompts().last().startsWith(u"数据库完全备份完毕！"_s));
        QVERIFY(QFileInfo::exists(w.lastFile()));
        // This user is added after the backup, so it must be missing from the restored database.
        t.addUser(u"180003"_s, u"备份后"_s);

        ConnectionSettings target = t.connection();
        // The scratch target gets a name unique to this process on PostgreSQL, or its own file on
        // SQLite, so it never overwrites the test database.
        if (pg) target.databaseName = u"tst_window_restore_%1"_s.arg(QCoreApplication::applicationPid());
        else target.sqliteFile = t.tempDir() + u"/restored.db"_s;
        const auto dropScratch = [&] {
            if (!pg) return;
            ConnectionSettings admin = target;
            admin.databaseName = u"postgres"_s;
            // The drop goes through the maintenance database postgres, since the target itself
            // cannot be dropped while connected; WITH (FORCE) ends other sessions. On SQLite the
            // lambda does nothing.
            Database::open(admin)->exec(u"DROP DATABASE IF EXISTS "_s + target.databaseName + u" WITH (FORCE)"_s);
        };
        // Dropped before the restore to clear any leftover, and again afterwards, before the
        // comparison, so a failing comparison still cleans up.
        dropScratch();
        const Result restored = restoreDatabase(target, w.lastFile());
        QVERIFY2(restored.isOk(), qPrintable(restored.message()));
        QStringList names;
        {
            auto db = Database::open(target);
            Query q(*db, u"SELECT 用户姓名 FROM Sys_用户信息表 ORDER BY 用户编号"_s);
            q.exec();
            while (q.next()) names << q.text(0);
        }
        dropScratch();
        // Ordered by user number: the administrator and the user added before the backup, without
        // the later one.
        QCOMPARE(names, (QStringList{u"管理员"_s, u"备份前"_s}));
    }

    void backupRefusalsAndFailuresAreNoSuccess_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("unwritableFolder");
        // A differential backup is refused, and a folder under /proc cannot be created; both cases
        // must count as no success.
        QTest::newRow("differential") << int(BackupKind::Differential) << false;
        QTest::newRow("folder cannot be made") << int(BackupKind::Full) << true;
    }

    void backupRefusalsAndFailuresAreNoSuccess() {
        QFETCH(int, kind);
        QFETCH(bool, unwritableFolder);
        TestDb t;
        const QString folder = unwritableFolder ? u"/proc/tarvik-no-such-place"_s : t.tempDir() + u"/backups"_s;
        t.settings().setValue(u"Backup"_s, u"Folder"_s, folder);
        BackupWindow w(t.ctx());
        showActive(w);
        w.choice(BackupKind(kind))->setChecked(true);
        QSignalSpy done(&w, &BackupWindow::backupFinished);
        w.press(u"备份"_s);
        // Waits only when a backup actually started; a refusal is answered at once.
        if (w.isRunning()) QVERIFY(done.wait(60000));
        QCOMPARE(t.prompts().said.size(), 1);
        QVERIFY(!t.prompts().last().contains(u"备份完毕"_s));
        QVERIFY(!t.prompts().last().isEmpty());
        // A failure leaves no file behind and no lastFile.
        QVERIFY(!QDir(folder).exists() || QDir(folder).isEmpty());
        QVERIFY(w.lastFile().isEmpty());
    }

    // ---- 操作流水查询 ----

    void logQueryMatchesQuotesAndPercentLiterally() {
        TestDb t;
        // Values are bound, so the quotes and % in the test data are stored exactly as given; the
        // organisation defaults to 18.
        const auto log = [&](const QDateTime& at, const QString& text, const QString& who, const QString& organ = u"18"_s) {
            t.db().exec(u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s,
                        {at, text, organ, who});
        };
        const QDate today(2026, 12, 13);
        // One minute before the default range, which starts five days back at midnight and is
        // inclusive by day.
        log(QDateTime(today.addDays(-6), QTime(23, 59)), u"六天前"_s, u"管理员"_s);
        log(QDateTime(today.addDays(-5), QTime(0, 0)), u"五天前"_s, u"管理员"_s);
        log(QDateTime(today, QTime(9, 0)), u"折扣 50% 已审批"_s, u"O'Neil"_s);
        log(QDateTime(today, QTime(9, 5)), u"折扣 500 已审批"_s, u"ONeil"_s);
        // The organisation 19 row must never appear for this organisation-18 session.
        log(QDateTime(today, QTime(9, 10)), u"别的机构 50%"_s, u"O'Neil"_s, u"19"_s);

        WorkflowWindow w(t.ctx());
        showActive(w);
        QCOMPARE(w.fromEdit()->date(), today.addDays(-5));
        QCOMPARE(w.toEdit()->date(), today);
        w.press(u"查询"_s);
        // Three rows in range, ordered newest first.
        QCOMPARE(gridColumn(w.result(), u"操作内容"_s),
                 (QStringList{u"折扣 500 已审批"_s, u"折扣 50% 已审批"_s, u"五天前"_s})); // newest first

        // Enter in a text box presses 查询
        w.contentEdit()->setFocus();
        // 50% matches itself only, not 500, so % is not a wildcard here.
        QTest::keyClicks(w.contentEdit(), u"50%"_s);
        QTest::keyClick(w.contentEdit(), Qt::Key_Return);
        QCOMPARE(gridColumn(w.result(), u"操作内容"_s), QStringList{u"折扣 50% 已审批"_s});
        w.contentEdit()->clear();
        w.operatorEdit()->setText(u"O'N"_s);
        // O'N matches O'Neil and not ONeil, so the quote reaches the query intact.
        QTest::keyClick(w.operatorEdit(), Qt::Key_Return);
        QCOMPARE(gridColumn(w.result(), u"操作员"_s), QStringList{u"O'Neil"_s});
        w.operatorEdit()->clear();
        // Moving the start back one day brings in the 23:59 row, giving 4.
        w.fromEdit()->setDate(today.addDays(-6));
        w.press(u"查询"_s);
        QCOMPARE(w.result()->model()->rowCount(), 4);
    }
};

TARVIK_TEST_MAIN(TestAdminWindows)
#include "tst_admin_windows.moc"
