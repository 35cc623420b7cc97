/*
 * Read-only line edit that shows a name and carries a separate key in m_id; the trailing button, a
 * double-click or F5 all emit pickRequested for a picker to answer, and Delete or Backspace clear
 * both key and name when enabled.
 */
#include "forms/LookupEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>

namespace tarvik {

LookupEdit::LookupEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("选择"));
    connect(pick, &QAction::triggered, this, &LookupEdit::pickRequested);
    // A chosen name longer than the edit shows from its beginning (one
    // being typed follows the cursor).
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // isModified is false for text set by code, so a name put in by the program is scrolled
        // back to its start.
        if (!isModified()) setCursorPosition(0);
        setToolTip(text);
    });
}

void LookupEdit::setIdStr(const QString& id) {
    // An unchanged key neither repaints nor counts; repaintCount counts only real changes.
    if (id == m_id) return;
    m_id = id;
    ++m_repaints;
    update();
}

void LookupEdit::empty() {
    setIdStr(QString());
    setText(QString());
}

void LookupEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit pickRequested();
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
    // When clearing is off these keys go to the base edit, which, being read-only, changes
    // nothing.
    if (m_deleteClears && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        empty();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        emit pickRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace tarvik
