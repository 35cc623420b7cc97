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
    FunctionWindow(AppContext& ctx, QWidget* parent = nullptr) : QWidget(parent), m_ctx(ctx) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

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

private:
    AppContext& m_ctx;
    WindowHost* m_host = nullptr;
    int m_offset = 26;
};

} // namespace tarvik
