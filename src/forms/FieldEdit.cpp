/*
 * Gives a line edit a length limit taken from its table column's width: a validator measures each
 * proposed text with textLength and refuses any that is too long, calling back to show the
 * too-long message in the window's hint line and beep.
 */
#include "forms/FieldEdit.h"

#include "core/FieldCheck.h"
#include "core/Text.h"
#include "forms/DataWindow.h"

#include <QApplication>
#include <QValidator>

namespace tarvik {

namespace {
class LengthValidator : public QValidator {
public:
    LengthValidator(int width, std::function<void()> refused, QObject* parent)
        : QValidator(parent), m_width(width), m_refused(std::move(refused)) {}
    State validate(QString& input, int&) const override {
        // A width of 0 or less means no limit.
        if (m_width > 0 && textLength(input) > m_width) {
            m_refused();
            // Invalid makes the line edit drop the change, so the text keeps its previous value
            // rather than being cut.
            return Invalid;
        }
        return Acceptable;
    }

private:
    int m_width;
    std::function<void()> m_refused;
};
} // namespace

FieldEdit::FieldEdit(DataWindow* window, const QString& table, const QString& column, const QString& label,
                     QWidget* parent)
    : QLineEdit(parent), m_width(tarvik::fieldWidth(table, column)), m_table(table), m_label(label) {
    setObjectName(column);
    // Held as a QPointer so a refusal after the window is gone only beeps.
    QPointer<DataWindow> w = window;
    const QString message = tooLongMessage(label, m_width);
    setValidator(new LengthValidator(m_width, [w, message] {
        if (w) w->showHint(message);
        QApplication::beep();
    }, this));
    if (window) window->registerField(column, this);
}

} // namespace tarvik
