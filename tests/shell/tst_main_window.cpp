/*
 * Checks the main window's shell behaviour: login and what it publishes, and the rights gate on
 * menu functions and on window buttons. It also covers reuse of child windows, help, remembered
 * geometry, the caption, the menu built from the function catalogue, screenshots and the
 * single-instance lock. Shell builds a test database with nobody logged in, a registry holding one
 * ProbeWindow under Lib_EnterInLibNoteForm, and a shown MainWindow held by owner. Shell::login
 * drives the login window as a user would and reports success by that window having closed.
 * ProbeWindow asks the main window for a right at every press and records each menu preset applied
 * to it.
 */
#include "core/FunctionCatalog.h"
#include "forms/FunctionWindow.h"
#include "shell/Application.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QFile>
#include <QDir>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A window of the tests' own with one right-asking button.
class ProbeWindow : public FunctionWindow {
public:
    // Keeps a reference to the Shell's main pointer rather than its value. The factory is
    // registered before the main window exists, and mainWindowOpensAsItWasLeft later points main
    // at other frames.
    ProbeWindow(AppContext& ctx, MainWindow*& main) : FunctionWindow(ctx), m_main(main) {
        auto* b = new QPushButton(u"新建"_s, this);
        b->setObjectName(u"新建"_s);
        connect(b, &QPushButton::clicked, this, [this] {
            // created counts only the presses the main window allowed.
            if (m_main->checkRight(functionName(), u"新建"_s)) ++created;
        });
        (new QVBoxLayout(this))->addWidget(b);
    }
    // Every caption applied is kept, so a second open shows up as a second entry.
    void applyMenuPreset(const QString& caption) override { presets << caption; }
    QStringList presets;
    int created = 0;

private:
    MainWindow*& m_main;
};

struct Shell {
    TestDb t;
    WindowRegistry registry;
    MainWindow* main = nullptr;
    // owner holds the frame, while main is the pointer the tests use and may point at a frame made
    // elsewhere.
    std::unique_ptr<MainWindow> owner;

    Shell() {
        t.session() = Session{}; // nobody logged in yet
        // The factory captures this and reads main when a window is created, not at registration.
        registry.add(u"Lib_EnterInLibNoteForm"_s, [this](AppContext& ctx) { return new ProbeWindow(ctx, main); });
        owner = std::make_unique<MainWindow>(t.ctx(), registry);
        main = owner.get();
        main->show();
    }

    bool login(const QString& number, const QString& password) {
        // A successful login closes the login window, so a relogin has to open it first.
        if (!main->loginWindow()) main->showLogin();
        LoginWindow* w = main->loginWindow();
        w->numberEdit()->setText(number);
        // Called directly, as leaving the number field would; unknownNumberAndEmptyNumber shows
        // that this is where an unknown number is prompted and cleared.
        w->lookupName();
        w->passwordEdit()->setText(password);
        QTest::mouseClick(w->loginButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        return !main->loginWindow(); // it closes after a successful login only
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(configureApplication(*qApp)); } // as the program starts

    void opensTheLoginWindowAndPublishesTheUser() {
        Shell s;
        QVERIFY(s.main->loginWindow());
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        QCOMPARE(s.main->statusPanel(0), u"用户编号"_s);
        QCOMPARE(s.main->statusPanel(3), u"管理员"_s);
        // Panel 0 shows the caption 用户编号 rather than a value; the organisation code comes from the
        // logged-in user.
        QCOMPARE(s.main->statusPanel(5), u"2026-12-13"_s);
        QCOMPARE(s.t.session().organCode, u"18"_s);
        QTRY_VERIFY(!s.main->loginWindow()); // closed after the login
    }

    void wrongPasswordClearsTheBoxAndKeepsThePreviousLogin() {
        Shell s;
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        // A failed relogin leaves panel 1 showing the earlier user's number.
        QVERIFY(!s.login(u"180001"_s, u"wrong"_s));
        QCOMPARE(s.t.prompts().last(), u"您所输入的登录密码错误!请重新输入!!"_s);
        QVERIFY(s.main->loginWindow()->passwordEdit()->text().isEmpty());
        QCOMPARE(s.main->statusPanel(1), u"180001"_s);
    }

    void unknownNumberAndEmptyNumber() {
        Shell s;
        LoginWindow* w = s.main->loginWindow();
        w->numberEdit()->setText(u"999999"_s);
        w->lookupName();
        QCOMPARE(s.t.prompts().last(), u"用户编号不正确!,请重新输入!"_s);
        // The prompt's caption is checked as well as its text.
        QCOMPARE(s.t.prompts().said.last().caption, u"提示信息"_s);
        QVERIFY(w->numberEdit()->text().isEmpty());
        // With the number cleared, the login button reports on the window's message line.
        QTest::mouseClick(w->loginButton(), Qt::LeftButton);
        QCOMPARE(w->messageLine()->text(), u"请输入登录服务系统的用户编号!"_s);
        QCOMPARE(s.t.prompts().said.size(), 1); // the red line, no message box
    }

    void typedNumberIsUpperCase() {
        Shell s;
        LoginWindow* w = s.main->loginWindow();
        w->numberEdit()->setFocus();
        // Letters are turned to upper case as they are typed.
        QTest::keyClicks(w->numberEdit(), u"ab12"_s);
        QCOMPARE(w->numberEdit()->text(), u"AB12"_s);
        QCOMPARE(w->numberEdit()->maxLength(), 6);
        QCOMPARE(w->passwordEdit()->maxLength(), 24);
    }

    void reloginSwitchesOrganisationAndFavourites() {
        Shell s;
        // User 190001 has the right to 入库单录入 and three favourites, while the first user has no
        // favourites.
        s.t.addUser(u"190001"_s, u"张三"_s, {{u"入库单录入"_s, u""_s}});
        for (const QString& f : {u"入库单录入"_s, u"修改密码"_s, u"关于软件"_s})
            s.t.db().exec(u"INSERT INTO Sys_喜爱功能表 (用户编号, 功能名称) VALUES ('190001', ?)"_s, {f});
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        // A user without favourites sees 未设置 on the first button.
        QCOMPARE(s.main->favouriteButton(0)->text(), u"未设置"_s);
        QVERIFY(s.login(u"190001"_s, u"802613"_s));
        QCOMPARE(s.t.session().organCode, u"19"_s);
        QCOMPARE(s.main->favouriteButton(0)->text(), u"入库单录入"_s);
        QCOMPARE(s.main->favouriteButton(2)->text(), u"关于软件"_s);
        // The buttons past the three favourites, up to index 8, show 未定义.
        for (int i = 3; i < 9; ++i) QCOMPARE(s.main->favouriteButton(i)->text(), u"未定义"_s);
        // a favourite button performs its menu item, with the gate
        QTest::mouseClick(s.main->favouriteButton(0), Qt::LeftButton);
        QVERIFY(s.main->findWindow(u"Lib_EnterInLibNoteForm"_s));
    }

    void memosOfTheOrganisationShowAfterLogin() {
        Shell s;
        // 完成标志 0 marks an open memo of organisation 18, the organisation of the user who logs in.
        s.t.db().exec(u"INSERT INTO Sys_备忘录表 (主题, 内容, 完成标志, 机构编号) VALUES ('盘点', '月底盘点仓库', 0, '18')"_s);
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        QCOMPARE(s.main->memoLines().size(), 1);
        QVERIFY(s.main->memoLines().first().contains(u"月底盘点仓库"_s));
    }

    void noUserMeansEveryGatedItemIsRefused() {
        Shell s;
        // With the empty session a gated item is refused and no window is created.
        s.main->clickFunction(u"入库单录入"_s);
        QCOMPARE(s.t.prompts().last(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
        QVERIFY(!s.main->findWindow(u"Lib_EnterInLibNoteForm"_s));
        s.t.prompts().clear();
        s.main->clickFunction(u"修改密码"_s); // ungated: not refused
        QVERIFY(!s.t.prompts().saidText(u"您没有被授权使用本功能，谢谢使用本系统！"_s));
        s.main->clickFunction(u"在线帮助"_s);
        // Help goes to openExternally, whose calls the prompts record in opened.
        QCOMPARE(s.t.prompts().opened.size(), 1);
        s.main->clickFunction(u"关于软件"_s);
        QVERIFY(s.main->findChild<QDialog*>(u"AboutForm"_s));
        s.main->clickFunction(u"未设置"_s); // matches no item
    }

    void windowOpensOnceAndItsButtonsAskAgain() {
        Shell s;
        // This user holds only the 打印 right on the function, so 新建 is refused.
        s.t.addUser(u"190001"_s, u"张三"_s, {{u"入库单录入"_s, u"打印"_s}});
        QVERIFY(s.login(u"190001"_s, u"802613"_s));
        auto* w = static_cast<ProbeWindow*>(s.main->openFunction(u"入库单录入"_s));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"入库单录入"_s);
        QCOMPARE(w->presets, QStringList{u"入库单录入"_s});
        QTest::mouseClick(w->findChild<QPushButton*>(u"新建"_s), Qt::LeftButton);
        QCOMPARE(w->created, 0);
        QCOMPARE(s.t.prompts().last(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
        // rights are read at every press
        s.t.db().exec(u"UPDATE Sys_用户权限表 SET 新建 = 1 WHERE 用户编号 = '190001'"_s);
        QTest::mouseClick(w->findChild<QPushButton*>(u"新建"_s), Qt::LeftButton);
        // After the table changes, the same button is allowed without reopening the window.
        QCOMPARE(w->created, 1);
        // chosen again: the same window, preset applied again
        QCOMPARE(s.main->openFunction(u"入库单录入"_s), w);
        QCOMPARE(w->presets.size(), 2);
        // There is still only one child window.
        QCOMPARE(s.main->mdiArea()->subWindowList().size(), 1);
        // closed: freed, and the next use creates a fresh one
        QPointer<FunctionWindow> gone = w;
        s.main->mdiArea()->closeAllSubWindows();
        QTRY_VERIFY(!gone);
        auto* fresh = static_cast<ProbeWindow*>(s.main->openFunction(u"入库单录入"_s));
        QVERIFY(fresh);
        // A new window rather than the closed one, so its count starts at 0.
        QCOMPARE(fresh->created, 0);
    }

    // Help that cannot be shown says why, instead of doing nothing.
    void helpThatCannotOpenSaysSo_data() {
        // opens sets whether the prompts report that a program was found; documentExists decides
        // whether the manual file is created.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("documentExists");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("said"); // the start of the message; empty: nothing said
        QTest::newRow("browser") << u"在线帮助"_s << false << true << QString();
        QTest::newRow("no browser") << u"在线帮助"_s << false << false
                                    << u"没有找到可以打开在线帮助的浏览器，请在浏览器中打开：https://"_s;
        QTest::newRow("manual") << u"使用说明"_s << true << true << QString();
        // A missing manual is reported even when a program would open it.
        QTest::newRow("manual missing") << u"使用说明"_s << false << true << u"找不到使用说明文件："_s;
        QTest::newRow("manual without a program") << u"使用说明"_s << true << false
                                                  << u"没有找到可以打开使用说明的程序，文件在："_s;
    }
    void helpThatCannotOpenSaysSo() {
        QFETCH(QString, item);
        QFETCH(bool, documentExists);
        QFETCH(bool, opens);
        QFETCH(QString, said);
        Shell s;
        // An empty file in the test's temp folder, named in the Help/Document setting.
        const QString doc = s.t.tempDir() + u"/Help110.DOC"_s;
        if (documentExists) {
            QFile f(doc);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        s.t.settings().setValue(u"Help"_s, u"Document"_s, doc);
        s.t.prompts().openSucceeds = opens;
        s.main->clickFunction(item);
        if (said.isEmpty()) {
            QVERIFY(s.t.prompts().said.isEmpty());
            QCOMPARE(s.t.prompts().opened.size(), 1);
        } else {
            QCOMPARE(s.t.prompts().said.size(), 1);
            // Only the start of the message is compared, since the rest names the address or file.
            QVERIFY2(s.t.prompts().last().startsWith(said), qPrintable(s.t.prompts().last()));
        }
    }

    // Maximized the first time; afterwards as it was left, and after a login
    // as that user left it.
    void mainWindowOpensAsItWasLeft() {
        Shell s;
        s.owner.reset(); // this test starts the frame itself
        auto start = [&] {
            auto w = std::make_unique<MainWindow>(s.t.ctx(), s.registry);
            // showAsLeft applies the state saved for this workstation.
            w->showAsLeft();
            return w;
        };
        auto quit = [](MainWindow& w) {
            QTest::mouseClick(w.findChild<QToolButton*>(u"ToolButton10"_s), Qt::LeftButton); // 退出系统
            QVERIFY(!w.isVisible());
        };
        const QRect left(40, 30, 600, 400);
        {
            auto w = start();
            // Nothing has been saved yet, so the frame opens maximized.
            QVERIFY(w->isMaximized());
            s.main = w.get();
            QVERIFY(s.login(u"180001"_s, u"802613"_s));
            w->showNormal();
            w->setGeometry(left);
            quit(*w);
        }
        // The settings are written and read back, so the next frames see only what the file keeps.
        QVERIFY(s.t.settings().save());
        QVERIFY(s.t.settings().load()); // kept in the file
        s.t.addUser(u"190001"_s, u"张三"_s);
        {
            auto w = start();
            QVERIFY(!w->isMaximized());
            QCOMPARE(w->geometry(), left);
            s.main = w.get();
            QVERIFY(s.login(u"190001"_s, u"802613"_s)); // a user who never left it: no change
            QCOMPARE(w->geometry(), left);
            w->showMaximized();
            quit(*w);
        }
        {
            auto w = start();
            QVERIFY(w->isMaximized()); // as it was last left on this workstation
            s.main = w.get();
            QVERIFY(s.login(u"180001"_s, u"802613"_s));
            QVERIFY(!w->isMaximized()); // as this user left it
            QCOMPARE(w->geometry(), left);
        }
        // The last frame was destroyed with its scope.
        s.main = nullptr;
    }

    // A maximized child window shows in the frame's caption, once.
    void captionNamesTheMaximizedWindowOnce() {
        Shell s;
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        FunctionWindow* w = s.main->openFunction(u"入库单录入"_s);
        QVERIFY(w);
        QCOMPARE(s.main->windowTitle(), u"TarvikERP管理系统"_s);
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(frame);
        frame->showMaximized();
        // Waits until the caption follows the maximized child.
        QTRY_COMPARE(s.main->windowTitle(), u"TarvikERP管理系统 - [入库单录入]"_s);
        // The window system appends the application's display name to every
        // caption that does not end with it; the program sets none.
        QVERIFY(!QGuiApplication::applicationDisplayName().contains(programTitle()));
        frame->showNormal();
        // Restoring the child drops its name from the caption again.
        QTRY_COMPARE(s.main->windowTitle(), u"TarvikERP管理系统"_s);
    }

    void functionsWithoutAWindowYetSaySo() {
        Shell s;
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        // A catalogue function with no registered window says, in a message naming it, that it is
        // not provided yet.
        s.main->clickFunction(u"库存情况表"_s);
        QCOMPARE(s.t.prompts().last(), u"“库存情况表”功能尚未提供，暂时不能使用。"_s);
    }

    void menuHoldsEveryFunctionInOrder() {
        Shell s;
        QStringList modules;
        for (QAction* a : s.main->menuBar()->actions()) modules << a->text();
        QCOMPARE(modules, (QStringList{u"采购管理模块"_s, u"仓库管理模块"_s, u"客服管理模块"_s, u"生产管理模块"_s,
                                       u"工程技术模块"_s, u"信息管理模块"_s, u"应收应付模块"_s, u"报表管理模块"_s,
                                       u"基础数据模块"_s, u"系统功能模块"_s, u"帮助"_s}));
        int items = 0;
        for (const FunctionItem& f : functionCatalog())
            if (!f.isGroup) {
                // Each non-group catalogue item must have an action whose object name is its
                // caption.
                QVERIFY2(s.main->menuBar()->findChild<QAction*>(f.caption), qPrintable(f.caption));
                ++items;
            }
        QVERIFY(items > 120);
        // the catalogue seeded in the database is the menu
        QCOMPARE(s.t.db().scalar(u"SELECT COUNT(*) FROM Sys_系统功能表"_s).toInt(), int(functionCatalog().size()));
        // Parent links are kept in the table: 电晕方式设置 sits under 生产相关设置.
        QCOMPARE(s.t.db().scalar(u"SELECT 父功能号 FROM Sys_系统功能表 WHERE 功能名称 = '电晕方式设置'"_s).toString(),
                 s.t.db().scalar(u"SELECT 功能编号 FROM Sys_系统功能表 WHERE 功能名称 = '生产相关设置'"_s).toString());
    }

    // Pictures of the main window, its menu and the login window; kept when
    // TARVIK_SCREENSHOT_DIR names a folder.
    void screenshots() {
        Shell s;
        s.main->resize(1100, 700);
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR", QDir::tempPath());
        // Before login the frame shows the login window.
        const QPixmap login = s.main->grab();
        QVERIFY(!login.isNull());
        login.save(dir + u"/login.png"_s);
        QVERIFY(s.login(u"180001"_s, u"802613"_s));
        QCoreApplication::processEvents();
        s.main->grab().save(dir + u"/main-window.png"_s);
        auto* menu = s.main->menuBar()->findChild<QMenu*>(u"仓库管理模块"_s);
        QVERIFY(menu);
        menu->adjustSize();
        // The module's menu is grabbed on its own, without being opened.
        QVERIFY(menu->grab().save(dir + u"/menu.png"_s));
    }

    void secondCopyIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/instance.lock"_s;
        // first holds the lock while it lives, so a second object on the same path is refused.
        SingleInstance first(path);
        QVERIFY(first.isFirst());
        SingleInstance second(path);
        QVERIFY(!second.isFirst());
    }
};

TARVIK_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
