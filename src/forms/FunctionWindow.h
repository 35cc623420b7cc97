#pragma once

#include "core/Session.h"

#include <QWidget>

namespace tarvik {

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

private:
    AppContext& m_ctx;
};

} // namespace tarvik
