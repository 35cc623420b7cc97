/*
 * Two-line plain-text box that keeps the last text within the width and puts it back, with the
 * cursor at the end, whenever an edit makes the text longer than the width.
 */
#include "forms/MemoEdit.h"

#include "core/Text.h"

#include <QSignalBlocker>
#include <QTextCursor>
#include <utility>

namespace tarvik {

MemoEdit::MemoEdit(int width, QWidget* parent, std::function<void()> refused) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setFixedHeight(fontMetrics().lineSpacing() * 2 + 12);
    connect(this, &QPlainTextEdit::textChanged, this, [this, width, refused = std::move(refused)] {
        const QString now = toPlainText();
        if (width <= 0 || textLength(now) <= width) {
            m_accepted = now;
            return;
        }
        // Signals are blocked so restoring the text does not run this handler again.
        const QSignalBlocker block(this);
        setPlainText(m_accepted);
        moveCursor(QTextCursor::End);
        if (refused) refused();
    });
}

} // namespace tarvik
