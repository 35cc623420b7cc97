#pragma once

#include "core/Session.h"
#include "forms/FunctionWindow.h"
#include "forms/WindowRegistry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QListWidget;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace tarvik {

class FunctionWindow;
class LoginWindow;
struct FunctionItem;

// MainForm: the frame every function runs in, with the function menu, the
// favourite buttons, the status bar of the logged-in user and the memos.
class MainWindow : public QMainWindow, public WindowHost {
    Q_OBJECT
public:
    MainWindow(AppContext& ctx, const WindowRegistry& registry, QWidget* parent = nullptr);

    // The rights gate with its refusal message; true when the user holds the right.
    bool checkRight(const QString& function, const QString& right = {});
    // Performs every menu item (main or pop-up menu) whose caption equals the text.
    void clickFunction(const QString& caption);
    // Opens a function as its menu item does; returns the window (or null).
    FunctionWindow* openFunction(const QString& caption);
    void loadFaverFunction();
    void loadMemo();

    void showLogin();
    // What a successful login or re-login publishes.
    void afterLogin();
    // Shows the window as it was left on this workstation: maximized the first
    // time, then at the size and place (or maximized) it had when it was
    // closed. After a login the window takes the state that user left it in.
    void showAsLeft();

    QString statusPanel(int index) const;
    QToolButton* favouriteButton(int index) const; // 0..8
    QMdiArea* mdiArea() const { return m_mdi; }
    QMenu* popupMenu() const { return m_popup; }
    LoginWindow* loginWindow() const;
    // The open window of a kind, if any.
    FunctionWindow* findWindow(const QString& kind) const;
    QStringList memoLines() const;
    // Opens a window of a kind without the rights gate (pickers, display windows).
    FunctionWindow* openWindow(const QString& kind, const QString& caption) override;
    void refreshFavourites() override { loadFaverFunction(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void loadBackground();
    void performItem(const FunctionItem& item);
    FunctionWindow* showWindow(const QString& kind, const QString& caption);
    void showAbout();
    // The window's state as kept in the settings: "x,y,width,height" of the
    // normal geometry, then ",maximized" when maximized.
    QString windowState() const;
    void applyWindowState(const QString& state);

    AppContext& m_ctx;
    const WindowRegistry& m_registry;
    QMdiArea* m_mdi;
    QMenu* m_popup;
    QList<QToolButton*> m_favourites;
    QList<QLabel*> m_panels;
    QDockWidget* m_memoDock = nullptr;
    QListWidget* m_memoList = nullptr;
    QHash<QString, QPointer<QMdiSubWindow>> m_windows;
    QPointer<QMdiSubWindow> m_login;
    bool m_shownOnce = false;
};

} // namespace tarvik
