#pragma once

#include "core/Session.h"

#include <QPointer>
#include <QWidget>

namespace tarvik {

class FunctionWindow;

// What a window asks of the frame it lives in: another window of a kind
// (a picker, a display window), created once and brought forward, without
// the rights gate, under the caption given.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual FunctionWindow* openWindow(const QString& kind, const QString& caption) = 0;
    // The favourite buttons read their functions again (after they were changed).
    virtual void refreshFavourites() {}
};

// A child window of the main window that a menu item opens. Its caption is
// the menu caption, which is also the function name its buttons ask rights for.
class FunctionWindow : public QWidget {
    Q_OBJECT
public:
    // Esc and Ctrl+F4 close the window (Esc asks first while an entry is
    // pending); when it is first shown the focus goes to its first input, so
    // its keys work at once.
    FunctionWindow(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& ctx() const { return m_ctx; }
    // The function name: the caption of the menu item that opened the window.
    QString functionName() const { return windowTitle(); }

    // Called by the menu after the caption is set, every time the item is chosen.
    virtual void applyMenuPreset(const QString& caption) { (void)caption; }

    void setHost(WindowHost* host) { m_host = host; }
    WindowHost* host() const { return m_host; }

    // Where the window places itself in the frame (22, 26 or 30 pixels).
    void setPlacementOffset(int offset) { m_offset = offset; }
    int placementOffset() const { return m_offset; }

    // Closes the window (its frame in the main window, if any).
    void closeWindow();
    // An entry typed but not saved yet (new or modify mode).
    virtual bool hasPendingEntry() const { return false; }
    // A display window shows the stored document `number` (a receipt of goods
    // or of money, a delivery note) and says so when there is none; false when
    // nothing is shown. Windows of any other kind show nothing.
    virtual bool showDocument(const QString& number) {
        (void)number;
        return false;
    }
    // Esc: closes, after asking when an entry is pending; false when the user keeps it.
    bool closeAsked();

    // The input that takes the focus when the window opens; by default the
    // first enabled input in tab order.
    void setOpeningFocus(QWidget* input) { m_openingFocus = input; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& m_ctx;
    WindowHost* m_host = nullptr;
    int m_offset = 26;
    QPointer<QWidget> m_openingFocus;
    bool m_focusedOnce = false;
};

} // namespace tarvik
