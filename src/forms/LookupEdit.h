#pragma once

#include <QLineEdit>

namespace tarvik {

// TDBRBEdit: shows a name and holds the key of the record chosen in a picker.
// Typing is off; the button at its right end (or a double-click) asks for
// the picker, and where the window allows it Delete clears the edit.
class LookupEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString IDStr READ idStr WRITE setIdStr)
public:
    explicit LookupEdit(QWidget* parent = nullptr);

    QString idStr() const { return m_id; }
    // Setting the value it already holds does nothing; otherwise stores and repaints.
    void setIdStr(const QString& id);
    // Clears the key and the name.
    void empty();
    void setClearWithDelete(bool on) { m_deleteClears = on; }
    int repaintCount() const { return m_repaints; }

signals:
    void pickRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_id;
    bool m_deleteClears = false;
    int m_repaints = 0;
};

} // namespace tarvik
