#include "forms/FunctionWindow.h"

#include "core/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace tarvik {

FunctionWindow::FunctionWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setAttribute(Qt::WA_DeleteOnClose);
}

static bool isCloseKey(const QKeyEvent* k) { return k->key() == Qt::Key_F4 && k->modifiers() == Qt::ControlModifier; }

// Ctrl+F4 is the window's before any shortcut (the frame's system menu has
// one of its own that would make the key ambiguous) and before the control
// with the focus (a drop-down opens on F4): taken at the override, its key
// press is caught on its way to that control.
bool FunctionWindow::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && isCloseKey(static_cast<QKeyEvent*>(event))) {
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus))
            focus->installEventFilter(this);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool FunctionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isCloseKey(static_cast<QKeyEvent*>(event)) && watched != this &&
        watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        closeWindow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FunctionWindow::closeWindow() {
    if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
    else close();
}

bool FunctionWindow::closeAsked() {
    if (hasPendingEntry() &&
        !m_ctx.prompts().confirm(u"您录入的信息还没有保存, 真的要放弃录入并关闭本窗口吗？"_s, u"系统提示"_s))
        return false;
    closeWindow();
    return true;
}

// Esc reaches the window when the control holding the focus has no use for
// it (an open cell editor or drop-down takes it first), as in a dialog.
void FunctionWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeAsked();
        return;
    }
    if (isCloseKey(event)) {
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FunctionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_focusedOnce) return;
    m_focusedOnce = true;
    QWidget* first = m_openingFocus;
    if (!first || !first->isEnabled() || !first->isVisible()) {
        first = nullptr;
        // Tool bar buttons are not inputs; a disabled input area is skipped.
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (!isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible())
                continue;
            if (qobject_cast<QAbstractButton*>(w) && qobject_cast<QToolBar*>(w->parentWidget())) continue;
            first = w;
            break;
        }
    }
    if (first) first->setFocus(Qt::OtherFocusReason);
}

} // namespace tarvik
