#pragma once

#include "core/Result.h"
#include "forms/FunctionWindow.h"

#include <QHash>
#include <functional>

class QLabel;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace tarvik {

class DataGrid;
class LookupEdit;
class RowModel;

// What every data window shares: the tool bar with its hints and the rights
// gate, the two-panel status bar, the keys (Ctrl+N, Ctrl+S, Enter to the next
// control), the standard error box at the button boundary, and showing a
// service's failure with the focus on its field.
class DataWindow : public FunctionWindow {
    Q_OBJECT
public:
    explicit DataWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Adds a tool button. Buttons captioned 新建, 修改, 删除, 打印 or 导出 ask
    // for that right first; every action runs behind the error boundary.
    QToolButton* addButton(const QString& caption, std::function<void()> action);
    void addSeparator();
    QToolButton* button(const QString& caption) const;
    // Shows or hides a tool button (its action in the tool bar).
    void showButton(const QString& caption, bool shown);
    // Presses a button as the user would (rights gate included).
    void press(const QString& caption);

    QToolBar* toolBar() const { return m_toolBar; }
    QVBoxLayout* body() const { return m_body; }
    void setUsageHint(const QString& hint);
    QString hintText() const;
    void showHint(const QString& hint);

    // The rights gate for this window's function; shows the refusal.
    bool gate(const QString& right);
    // Runs an action; a database error shows the standard error box, a text
    // refused for its column's width (TextTooLong) shows as a failure to
    // correct, named by the caption of the column's FieldEdit and focusing it.
    void guarded(const std::function<void()>& action);
    // Shows a failure and focuses its field; true when the result is ok.
    bool accept(const Result& result);
    void registerField(const QString& name, QWidget* widget);
    QWidget* field(const QString& name) const;
    void focusField(const QString& name);

    // Enter moves to the next control in every single-line input added so far.
    void installEnterNavigation();

    // Opens a picker window under this window's caption, with a return tag;
    // `deliver` receives the chosen row and may refuse it (duplicate lines).
    using Deliver = std::function<Result(const RowModel& rows, int row)>;
    class PickerWindow* openPicker(const QString& kind, const QString& tag, Deliver deliver, bool staysOpen = false,
                                   const QString& condition = {});
    // A delivery that writes the key and name columns into a lookup edit.
    static Deliver into(LookupEdit* edit, const QString& keyColumn, const QString& nameColumn);

    static QString hintFor(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* m_toolBar;
    QVBoxLayout* m_body;
    QLabel* m_hint;
    QString m_usageHint;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, std::function<void()>> m_actions;
    QHash<QString, QWidget*> m_fields;
    bool m_placed = false;
};

} // namespace tarvik
