#pragma once

#include "forms/DataWindow.h"
#include "production/Progress.h"
#include "production/ui/OrderListWindows.h"

namespace tarvik {

class DataGrid;

// The grid of progress entries the entry and edit windows share: a typed
// order number is looked up when the cell is left, double-clicks pick the
// order, team, worker, machine and process, and 金额合计 follows every change.
class ProgressGridWindow : public DataWindow {
    Q_OBJECT
public:
    DataGrid* grid() const { return m_grid; }
    // The rows the user filled (blank rows left out).
    QList<ProgressEntry> rows() const;

protected:
    // The picker tags of the window: order, team, worker, machine (the
    // process picker takes the order's).
    struct Tags {
        QString order, team, worker, machine;
    };
    ProgressGridWindow(AppContext& ctx, const Tags& tags, QWidget* parent);
    void setRows(const QList<ProgressEntry>& rows);
    void setEditing(bool on);
    bool editing() const { return m_editing; }
    // Shows a refused save and returns to the first row.
    bool accepted(const Result& r);
    // The entry window keeps one blank row below the filled ones.
    void setKeepsBlankRow(bool on) { m_blankRow = on; }
    void addBlankRow();

    ProgressService m_service;

private:
    void cellDoubleClicked(int row, const QString& column);
    void orderTyped(int row);
    void fillOrder(int row, const ProgressEntry& e);

    DataGrid* m_grid;
    Tags m_tags;
    bool m_editing = false;
    bool m_blankRow = false;
};

// Pro_EnterprintingProcFrom ("生产进度录入"): new entries, 新建 … 保存 or 重做.
class ProgressEntryWindow : public ProgressGridWindow {
    Q_OBJECT
public:
    explicit ProgressEntryWindow(AppContext& ctx, QWidget* parent = nullptr);
    bool hasPendingEntry() const override { return editing(); }

private:
    void startNew();
    void deleteRow();
    void save();
    void redo();
};

// Pro_EditProductProgressForm: every entry of one order, editable; 保存
// writes them again and reloads.
class ProgressEditWindow : public ProgressGridWindow {
    Q_OBJECT
public:
    explicit ProgressEditWindow(AppContext& ctx, QWidget* parent = nullptr);
    // Loads the order's entries; false when the order is not the organisation's.
    bool editOrder(const QString& number);
    QString order() const { return m_order; }

private:
    void reload();
    void deleteRow();
    void save();

    QString m_order;
    QList<ProgressEntry> m_loaded;
};

// Pro_ListProductNotesForm ("生产进度修改"): approved orders; 修改 (or a
// double-click) opens the order's entries.
class ProgressOrderListWindow : public OrderListBase {
    Q_OBJECT
public:
    explicit ProgressOrderListWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void openSelected();
};

// Pro_FindProcessForm ("生产进度查询"): the entries of a date range; 查看
// shows the order, 导出 writes the list.
class ProgressFindWindow : public OrderListBase {
    Q_OBJECT
public:
    explicit ProgressFindWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void showSelected();
    void exportList();
};

} // namespace tarvik
