#pragma once

#include <QLineEdit>

namespace tarvik {

class DataWindow;

// A text editor bound to a column: it takes its maximum length from the
// column's declared width and refuses (never cuts) typed or pasted text that
// would not fit, saying so in the window's hint line.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    FieldEdit(DataWindow* window, const QString& table, const QString& column, const QString& label,
              QWidget* parent = nullptr);
    int fieldWidth() const { return m_width; }
    const QString& table() const { return m_table; }
    const QString& label() const { return m_label; }

private:
    int m_width;
    QString m_table;
    QString m_label;
};

} // namespace tarvik
