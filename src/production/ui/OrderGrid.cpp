/*
 * Draws and edits the cells of an order's material grid, and keeps a grid's leading columns in
 * view while it scrolls sideways. OrderCellDelegate maps each view index back through any proxy
 * models to the RowModel row. It asks the RowStyle callback how that row should look, paints it
 * that way, and offers an editable combo of part roles in the "部件名称" column. freezeColumns lays a
 * second QTableView, sharing the grid's model and selection model, over the grid's left edge. A
 * FrozenColumns object owned by that view watches the grid's resize and show events and its
 * header, model, grid and scroll signals, and recomputes which columns the overlay shows and how
 * large it is.
 */
#include "production/ui/OrderGrid.h"

#include "forms/DataGrid.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvik {

OrderCellDelegate::OrderCellDelegate(const RowModel* rows, RowStyle style, QStringList roles, QObject* parent)
    : QStyledItemDelegate(parent), m_rows(rows), m_style(std::move(style)), m_roles(std::move(roles)) {}

// Sorting or filtering proxies renumber rows, so the chain of proxies is unwound to reach the
// RowModel row the style callback expects; a sorted view's row 0 may be model row 5.
int OrderCellDelegate::modelRow(const QModelIndex& index) const {
    QModelIndex i = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(i.model())) i = proxy->mapToSource(i);
    return i.row();
}

QWidget* OrderCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // The combo is offered only when roles were supplied; with an empty role list this column gets
    // the default editor.
    if (!m_roles.isEmpty() && index.column() == m_rows->columnIndex(u"部件名称"_s)) {
        auto* combo = new QComboBox(parent);
        // Editable, so a role not in the list can still be typed.
        combo->setEditable(true);
        combo->addItems(m_roles);
        return combo;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void OrderCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Without a style callback every row draws Normal. HighlightedText is set along with Text so a
    // selected row keeps its warning colour.
    switch (m_style ? m_style(*m_rows, modelRow(index)) : OrderRowLook::Normal) {
    case OrderRowLook::Short:
        option->backgroundBrush = QBrush(Qt::red);
        option->palette.setColor(QPalette::Text, Qt::yellow);
        option->palette.setColor(QPalette::HighlightedText, Qt::yellow);
        break;
    case OrderRowLook::OverIssued:
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, Qt::red);
        break;
    case OrderRowLook::Normal: break;
    }
}

namespace {

// Places the frozen view over the grid's first columns and keeps its column
// widths, hidden columns and height in step with the grid.
class FrozenColumns : public QObject {
public:
    // The frozen view is the QObject parent, so the keeper is destroyed with it and its
    // connections end then.
    FrozenColumns(QTableView* grid, QTableView* frozen, int count)
        : QObject(frozen), m_grid(grid), m_frozen(frozen), m_count(count) {}

    // Shows only those of the first m_count columns that the grid shows, with the grid's widths.
    // The overlay is one pixel wider than their sum, e.g. 120 + 90 gives 211, and it is placed
    // just past the grid's frame and vertical header. Its height covers the header and viewport.
    void place() {
        const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
        int width = 0;
        for (int c = 0; c < columns; ++c) {
            const bool shown = c < m_count && !m_grid->isColumnHidden(c);
            m_frozen->setColumnHidden(c, !shown);
            if (shown) {
                m_frozen->setColumnWidth(c, m_grid->columnWidth(c));
                width += m_grid->columnWidth(c);
            }
        }
        const int frame = m_grid->frameWidth();
        m_frozen->setGeometry(frame + m_grid->verticalHeader()->width(), frame, width + 1,
                              m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
        // Re-aligns the rows after the geometry change, since the overlay's scroll position may
        // have drifted.
        m_frozen->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    }

protected:
    // Passes the event on unchanged, so the grid still handles its own resize and show.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_grid;
    QTableView* m_frozen;
    int m_count;
};

} // namespace

// The shared selection model makes a click in either view select the same row. NoFocus keeps the
// keyboard on the grid. Fixed sections and hidden scroll bars leave all sizing and scrolling to
// place() and the grid's scroll bar. `setup` runs before the first place() so the delegate is in
// place when the overlay is first drawn.
QTableView* freezeColumns(DataGrid* grid, int count, const std::function<void(QTableView*)>& setup) {
    QTableView* view = grid->view();
    auto* frozen = new QTableView(view);
    frozen->setObjectName(u"frozenColumns"_s);
    frozen->setModel(view->model());
    frozen->setSelectionModel(view->selectionModel());
    frozen->setSelectionBehavior(view->selectionBehavior());
    frozen->setSelectionMode(view->selectionMode());
    frozen->setEditTriggers(view->editTriggers());
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->verticalHeader()->hide();
    frozen->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollMode(view->verticalScrollMode());
    frozen->setStyleSheet(u"QTableView { border: none; border-right: 1px solid palette(mid); }"_s);
    if (setup) setup(frozen);
    auto* keeper = new FrozenColumns(view, frozen, count);
    view->installEventFilter(keeper);
    const auto place = [keeper] { keeper->place(); };
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, keeper, place);
    // Queued, so place() runs from the event loop after the reset or insertion has been handled
    // elsewhere.
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, keeper, place, Qt::QueuedConnection);
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, keeper, place, Qt::QueuedConnection);
    // The two scroll bars follow each other; setValue with an unchanged value emits nothing, so
    // the pair does not loop.
    QObject::connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
                     &QAbstractSlider::setValue);
    QObject::connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(),
                     &QAbstractSlider::setValue);
    QObject::connect(grid, &DataGrid::columnsWidened, keeper, place);
    keeper->place();
    frozen->show();
    return frozen;
}

} // namespace tarvik
