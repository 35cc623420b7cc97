/*
 * Builds the program's frame around an MDI area. The constructor fills the menu bar from the
 * function catalog, adds nine favourite buttons and a quit button, and sets up the status panels
 * and the background. Menu actions call performItem, and favourite buttons go through
 * clickFunction to it. performItem handles help entries, applies the rights gate, and asks
 * showWindow to open or reuse the single subwindow of each kind, which m_windows tracks. The first
 * show opens the login window; afterLogin then fills the panels, restores that user's window
 * state, and loads memos and favourites. closeEvent stores the window state under "Last" and under
 * the user's number.
 */
#include "shell/MainWindow.h"

#include "core/DbError.h"
#include "core/FunctionCatalog.h"
#include "core/Login.h"
#include "core/Rights.h"
#include "forms/FunctionWindow.h"
#include "forms/WindowLayout.h"
#include "shell/LoginWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QGuiApplication>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace tarvik {

MainWindow::MainWindow(AppContext& ctx, const WindowRegistry& registry, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_registry(registry) {
    setObjectName(u"MainForm"_s);
    setWindowTitle(programTitle());
    resize(900, 653);
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    // clickFunction also searches these actions, so a favourite button captioned 换名登录 or 退出系统
    // triggers them.
    m_popup = new QMenu(this);
    QAction* relogin = m_popup->addAction(u"换名登录"_s);
    connect(relogin, &QAction::triggered, this, &MainWindow::showLogin);
    m_popup->addSeparator();
    QAction* quit = m_popup->addAction(u"退出系统"_s);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    buildMenu();
    buildToolBar();
    buildStatusBar();
    loadBackground();
}

void MainWindow::buildMenu() {
    // Maps a group's code to its menu, so the catalog must list a group before its items; an item
    // whose group was not seen yet is skipped.
    QHash<QString, QMenu*> groups;
    for (const FunctionItem& f : functionCatalog()) {
        if (f.isGroup) {
            QMenu* parentMenu = groups.value(f.parentCode);
            // A group that is its own parent, or whose parent group has not appeared yet, becomes
            // a top-level menu; any other group becomes a submenu.
            QMenu* m = (f.parentCode == f.code || !parentMenu) ? menuBar()->addMenu(f.caption)
                                                               : parentMenu->addMenu(f.caption);
            m->setObjectName(f.caption);
            groups.insert(f.code, m);
            continue;
        }
        QMenu* m = groups.value(f.parentCode);
        if (!m) continue;
        QAction* a = m->addAction(f.caption);
        a->setObjectName(f.caption);
        // The lambda keeps its own copy of the item rather than a reference into the catalog.
        const FunctionItem item = f;
        connect(a, &QAction::triggered, this, [this, item] { performItem(item); });
    }
}

void MainWindow::buildToolBar() {
    auto* bar = addToolBar(u"常用功能"_s);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(bar);
        b->setObjectName(u"ToolButton%1"_s.arg(i + 1));
        b->setText(u"未设置"_s);
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(72);
        // The text is read at click time, so when loadFaverFunction renames a button it retargets
        // the button without reconnecting it.
        connect(b, &QToolButton::clicked, this, [this, b] { clickFunction(b->text()); });
        bar->addWidget(b);
        m_favourites << b;
    }
    bar->addSeparator();
    auto* quit = new QToolButton(bar);
    quit->setObjectName(u"ToolButton10"_s);
    quit->setText(u"退出系统"_s);
    quit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    quit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(quit);
}

void MainWindow::buildStatusBar() {
    // Captions and value panels alternate. afterLogin writes the user number, name and date into
    // indexes 1, 3 and 5, and showEvent reads index 1 to decide whether anyone is logged in.
    const QList<QPair<QString, int>> panels = {{u"用户编号"_s, 60}, {QString(), 60}, {u"用户姓名"_s, 60}, {QString(), 70},
                                               {u"日期"_s, 40},    {QString(), 80}, {u"欢迎使用"_s, 50}};
    for (const auto& [text, width] : panels) {
        auto* l = new QLabel(text, statusBar());
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(width);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(l);
        m_panels << l;
    }
    m_panels.last()->setMinimumWidth(120);
}

void MainWindow::loadBackground() {
    // A missing or unreadable picture leaves the plain background.
    const QString path =
        m_ctx.settings().executableDir() + u"/Images/"_s + m_ctx.settings().picturePath() + u"/18.jpg"_s;
    QPixmap pm;
    if (QFileInfo::exists(path) && pm.load(path)) {
        // The picture is scaled to cover at least 1280×800 while keeping its aspect ratio.
        m_mdi->setBackground(QBrush(pm.scaled(1280, 800, Qt::KeepAspectRatioByExpanding)));
    } else {
        QLinearGradient g(0, 0, 0, 800);
        g.setColorAt(0, QColor(0xe8, 0xf0, 0xf8));
        g.setColorAt(1, QColor(0xb8, 0xcc, 0xe0));
        m_mdi->setBackground(QBrush(g));
    }
}

namespace {

// The main window's state in the settings: as last left on this workstation
// (what it opens with), and as each user left it (what a login brings back).
const QString kStateSection = u"MainForm"_s;
const QString kLastState = u"Last"_s;

} // namespace

// Uses normalGeometry so that a maximized window still records the place it returns to, e.g.
// "40,30,900,653,maximized".
QString MainWindow::windowState() const {
    const QRect r = normalGeometry();
    QString state = u"%1,%2,%3,%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    if (isMaximized()) state += u",maximized"_s;
    return state;
}

void MainWindow::applyWindowState(const QString& state) {
    const QStringList parts = state.split(u',');
    // Fewer than four parts, as with an empty or never-saved value, give a null rect; its zero
    // width then leads to a maximized window.
    const QRect r = parts.size() >= 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
                                      : QRect();
    // A place no screen shows any more (a monitor taken away) is forgotten.
    if (r.width() < 200 || r.height() < 150 || !QGuiApplication::screenAt(r.center())) return showMaximized();
    const bool maximized = parts.value(4) == u"maximized"_s;
    // The window leaves the maximized state first, so setGeometry below applies to a normal
    // window.
    if (isMaximized() && !maximized) showNormal();
    if (!isMaximized()) setGeometry(r); // the normal geometry, also of a window about to be maximized
    if (maximized) showMaximized();
    else show();
}

void MainWindow::showAsLeft() { applyWindowState(m_ctx.settings().value(kStateSection, kLastState)); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // The base handler runs first; when the close is not accepted, no state is saved.
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    Settings& settings = m_ctx.settings();
    const QString state = windowState();
    settings.setValue(kStateSection, kLastState, state);
    // The per-user key is the user number, which afterLogin reads back.
    if (m_ctx.session().loggedIn()) settings.setValue(kStateSection, m_ctx.session().userNo, state);
    QString error;
    if (!settings.save(&error)) // the program is closing: a word on the console is all there is room for
        std::fprintf(stderr, "%s\n", qPrintable(u"无法保存主窗口的位置：%1"_s.arg(error)));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // An empty user panel means no one is logged in yet. Later shows, such as restoring from
        // minimized, do not reopen the login.
        if (statusPanel(1).isEmpty()) showLogin();
    }
}

// The frame's own menu, on the frame only: a right click in a child window
// that no control of it answered stops there.
void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Walks up from the widget under the cursor to the frame; any subwindow ancestor swallows the
    // event.
    for (QWidget* w = childAt(event->pos()); w && w != this; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w)) return;
    m_popup->exec(event->globalPos());
}

QString MainWindow::statusPanel(int index) const {
    // An out-of-range index gives an empty string.
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

QToolButton* MainWindow::favouriteButton(int index) const { return m_favourites.value(index); }

LoginWindow* MainWindow::loginWindow() const {
    // A hidden login subwindow has been closed and waits for deletion, so it counts as none.
    if (!m_login || m_login->isHidden()) return nullptr;
    return qobject_cast<LoginWindow*>(m_login->widget());
}

FunctionWindow* MainWindow::findWindow(const QString& kind) const {
    // The QPointer reads null once the subwindow deletes itself on close, so a closed window
    // counts as not open.
    const QPointer<QMdiSubWindow> sub = m_windows.value(kind);
    return sub ? qobject_cast<FunctionWindow*>(sub->widget()) : nullptr;
}

bool MainWindow::checkRight(const QString& function, const QString& right) {
    try {
        // A DbError shows its message and gives false without the refusal message; a plain refusal
        // shows noRightMessage.
        if (hasRight(m_ctx.db(), m_ctx.session().userNo, function, right)) return true;
    } catch (const DbError& e) {
        m_ctx.prompts().error(e.message());
        return false;
    }
    m_ctx.prompts().message(noRightMessage());
    return false;
}

void MainWindow::clickFunction(const QString& caption) {
    // Collects actions from the whole menu-bar tree plus the pop-up. Every match is triggered, so
    // two items with the same caption both run.
    QList<QAction*> actions = menuBar()->findChildren<QAction*>();
    actions += m_popup->actions();
    for (QAction* a : actions)
        if (!a->menu() && !a->isSeparator() && a->text() == caption) a->trigger();
}

FunctionWindow* MainWindow::openFunction(const QString& caption) {
    const FunctionItem* item = findFunction(caption);
    if (!item) return nullptr;
    performItem(*item);
    // Items without a window return null; so does a window refused by the gate or not yet created.
    return item->window.isEmpty() ? nullptr : findWindow(item->window);
}

void MainWindow::performItem(const FunctionItem& item) {
    if (item.window.isEmpty()) return; // an item without an action
    // The help entries are handled before the rights gate, so they never need a right.
    if (item.window == u"help:online"_s) {
        const QString url = m_ctx.settings().helpUrl();
        if (!m_ctx.prompts().openExternally(url))
            m_ctx.prompts().message(u"没有找到可以打开在线帮助的浏览器，请在浏览器中打开：%1"_s.arg(url));
        return;
    }
    if (item.window == u"help:manual"_s) {
        const QString doc = m_ctx.settings().helpDocument();
        if (!QFileInfo::exists(doc))
            m_ctx.prompts().message(u"找不到使用说明文件：%1"_s.arg(doc));
        else if (!m_ctx.prompts().openExternally(doc))
            m_ctx.prompts().message(u"没有找到可以打开使用说明的程序，文件在：%1"_s.arg(doc));
        return;
    }
    if (item.window == u"help:about"_s) {
        showAbout();
        return;
    }
    // The caption serves as the function name, with an empty right.
    if (item.gated && !checkRight(item.caption)) return;
    if (!m_registry.has(item.window)) {
        m_ctx.prompts().message(u"“%1”功能尚未提供，暂时不能使用。"_s.arg(item.caption));
        return;
    }
    showWindow(item.window, item.caption);
}

FunctionWindow* MainWindow::showWindow(const QString& kind, const QString& caption) {
    QPointer<QMdiSubWindow> sub = m_windows.value(kind);
    FunctionWindow* w = sub ? qobject_cast<FunctionWindow*>(sub->widget()) : nullptr;
    bool created = false;
    if (!w) {
        try {
            // A DbError while building the window shows an error; a null result quietly opens
            // nothing.
            w = m_registry.create(kind, m_ctx);
        } catch (const DbError& e) {
            m_ctx.prompts().error(e.message());
            return nullptr;
        }
        if (!w) return nullptr;
        w->setObjectName(kind);
        w->setHost(this);
        sub = m_mdi->addSubWindow(w);
        // Deleting on close, together with the QPointer in m_windows, makes the next open of this
        // kind create a fresh window that replaces the stale entry.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        m_windows.insert(kind, sub);
        created = true;
        keepLayout(m_ctx, *sub, *w, kind);
    }
    // Runs on reuse as well, so a kind reached from two menu items shows the caption of the latest
    // one.
    w->setWindowTitle(caption);
    w->applyMenuPreset(caption);
    sub->show();
    w->show();
    if (created) {
        // Shown first (a list fills when shown), then sized to its columns.
        const std::optional<QSize> saved = m_ctx.session().loggedIn()
                                               ? WindowLayouts(m_ctx.settings(), m_ctx.session().userNo).size(kind)
                                               : std::nullopt;
        placeChildWindow(*m_mdi, *sub, saved);
    }
    m_mdi->setActiveSubWindow(sub);
    sub->raise();
    return w;
}

FunctionWindow* MainWindow::openWindow(const QString& kind, const QString& caption) {
    // An unknown kind returns null without the message performItem shows.
    if (!m_registry.has(kind)) return nullptr;
    return showWindow(kind, caption);
}

void MainWindow::showLogin() {
    if (m_login && !loginWindow()) m_login.clear(); // closed, waiting to be freed
    if (!m_login) {
        auto* w = new LoginWindow(m_ctx, [this] { afterLogin(); });
        // CustomizeWindowHint with only WindowTitleHint gives a title bar without minimize,
        // maximize or close buttons.
        m_login = m_mdi->addSubWindow(w, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::MSWindowsFixedSizeDialogHint);
        m_login->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The window is moved back to 30,30 each time it is shown, even when it was already open.
    m_login->move(30, 30);
    m_login->show();
    m_mdi->setActiveSubWindow(m_login);
    if (LoginWindow* lw = loginWindow()) lw->numberEdit()->setFocus();
}

void MainWindow::afterLogin() {
    const Session& s = m_ctx.session();
    m_panels[1]->setText(s.userNo);
    m_panels[3]->setText(s.userName);
    const QString state = m_ctx.settings().value(kStateSection, s.userNo);
    // An empty value (the user never closed the program) or one equal to the current state leaves
    // the window as it is.
    if (!state.isEmpty() && state != windowState()) applyWindowState(state);
    m_panels[5]->setText(s.loginDate.toString(u"yyyy-MM-dd"_s));
    // A DbError in any step shows one error and skips the later steps; if loadMemo fails, the
    // favourites keep their old captions.
    try {
        loadMemo();
        loadFaverFunction();
        if (deliveryReminderDue(m_ctx) && m_registry.has(u"Pro_AlterSendGoodForm"_s))
            showWindow(u"Pro_AlterSendGoodForm"_s, u"订单交货提醒"_s);
    } catch (const DbError& e) {
        m_ctx.prompts().error(e.message());
    }
}

void MainWindow::loadFaverFunction() {
    const QStringList captions = favouriteButtonCaptions(favouriteFunctions(m_ctx.db(), m_ctx.session().userNo));
    // value(i) gives an empty string past the list's end, so with fewer than nine captions the
    // remaining buttons go blank.
    for (int i = 0; i < m_favourites.size(); ++i) m_favourites[i]->setText(captions.value(i));
}

void MainWindow::loadMemo() {
    const QList<Memo> memos = openMemos(m_ctx.db(), m_ctx.organCode());
    // The dock is created once, on the first load, and reused on later logins.
    if (!m_memoDock) {
        m_memoDock = new QDockWidget(u"备忘录"_s, this);
        m_memoDock->setObjectName(u"DailyQuery"_s);
        m_memoDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        m_memoList = new QListWidget(m_memoDock);
        m_memoList->setWordWrap(true); // a memo's text wraps within the list
        m_memoList->setResizeMode(QListView::Adjust);
        m_memoDock->setWidget(m_memoList);
        addDockWidget(Qt::RightDockWidgetArea, m_memoDock);
    }
    m_memoList->clear();
    for (const Memo& m : memos) {
        auto* it = new QListWidgetItem(
            u"%1  %2\n%3"_s.arg(m.date.date().toString(u"yyyy-MM-dd"_s), m.subject, m.content),
            m_memoList);
        it->setToolTip(m.content);
    }
    // With no memos, the dock is hidden instead of showing an empty list.
    m_memoDock->setVisible(!memos.isEmpty());
}

QStringList MainWindow::memoLines() const {
    QStringList out;
    // Before the first loadMemo there is no list, so the result is empty.
    if (!m_memoList) return out;
    for (int i = 0; i < m_memoList->count(); ++i) out << m_memoList->item(i)->text();
    return out;
}

void MainWindow::showAbout() {
    auto* d = new QDialog(this);
    d->setObjectName(u"AboutForm"_s);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(u"关于软件"_s);
    auto* layout = new QVBoxLayout(d);
    auto* title = new QLabel(programTitle(), d);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(new QLabel(u"软包装企业资源计划管理系统  版本 %1"_s.arg(QStringLiteral(TARVIK_VERSION)), d));
    auto* close = new QPushButton(u"退出"_s, d);
    connect(close, &QPushButton::clicked, d, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // open() shows the dialog window-modal without blocking, and the dialog deletes itself when
    // closed.
    d->open();
}

} // namespace tarvik
