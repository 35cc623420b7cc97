#pragma once

#include "core/Result.h"
#include "forms/FunctionWindow.h"
#include "forms/RowModel.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvik {

class DataGrid;

// A picker: a search box, a grid and the buttons 查询, 选择 and 关闭. The
// caller sets a return tag and how a chosen row is delivered; a choice goes
// only to a caller that is still open and only for a tag the picker knows.
class PickerWindow : public FunctionWindow {
    Q_OBJECT
public:
    explicit PickerWindow(AppContext& ctx, QWidget* parent = nullptr);

    void setReturnTag(const QString& tag) { m_tag = tag; }
    QString returnTag() const { return m_tag; }
    void setKnownTags(const QStringList& tags) { m_knownTags = tags; }
    void setCaller(QWidget* caller, std::function<Result(const RowModel&, int)> deliver, bool staysOpen);
    void setEmptyChooseMessage(const QString& text) { m_emptyMessage = text; }

    // Lists the rows, restricted by the caller's condition or the search text.
    virtual void list(const QString& condition = {}) = 0;
    // 选择: delivers the current row.
    void choose();
    void query();

    DataGrid* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_search; }
    QComboBox* searchColumn() const { return m_column; }
    QToolButton* chooseButton() const { return m_choose; }
    QString hintText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void guarded(const std::function<void()>& action);
    // Hides the search row and the 查询 button (pickers that only list what the caller asks for).
    void hideSearchRow();

    DataGrid* m_grid;
    QLineEdit* m_search;
    QComboBox* m_column;
    QLabel* m_hint;

private:
    QToolButton* m_query;
    QToolButton* m_choose;
    QToolButton* m_close;
    QString m_tag;
    QStringList m_knownTags;
    QPointer<QWidget> m_caller;
    std::function<Result(const RowModel&, int)> m_deliver;
    bool m_staysOpen = false;
    QString m_emptyMessage = QStringLiteral("没有可供选择的数据，请先查询或设置好数据再进行选择！");
};

// A picker over one table of the organisation, declared by its columns.
struct TablePickerSetup {
    QString caption;
    QString table;              // fixed text of the program
    QList<GridColumn> columns;  // shown and returned
    QList<QPair<QString, QString>> searchColumns; // (label, column); the first is the default
    QString fixedCondition;     // constant SQL text, e.g. "盘点标志 = 0"
    QString orderBy;
    QStringList knownTags;
    QString emptyChooseMessage;
    bool conditionIsExactName = false; // a caller's condition selects one name exactly
};

class TablePicker : public PickerWindow {
    Q_OBJECT
public:
    TablePicker(AppContext& ctx, TablePickerSetup setup, QWidget* parent = nullptr);
    void list(const QString& condition = {}) override;
    const TablePickerSetup& setup() const { return m_setup; }

private:
    TablePickerSetup m_setup;
};

} // namespace tarvik
