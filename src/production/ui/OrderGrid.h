#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

namespace tarvik {

class DataGrid;
class RowModel;

// How an order window draws a material row: a row short of stock red with
// yellow text (entry, modification, review), a row issued beyond its need
// in red (display).
enum class OrderRowLook { Normal, Short, OverIssued };
using RowStyle = std::function<OrderRowLook(const RowModel&, int row)>;

// The cells of the order's material grid: the row's look, and the part role
// picked from a list (free text accepted) in the column "部件名称".
class OrderCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    OrderCellDelegate(const RowModel* rows, RowStyle style, QStringList roles, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int modelRow(const QModelIndex& index) const;
    const RowModel* m_rows;
    RowStyle m_style;
    QStringList m_roles;
};

// Keeps the first `count` columns of a grid in view while it scrolls
// sideways: a second view over the same rows and selection lies over the
// grid's left edge and scrolls with it up and down. `setup` gives it its
// delegate. Returns that view.
QTableView* freezeColumns(DataGrid* grid, int count, const std::function<void(QTableView*)>& setup);

} // namespace tarvik
