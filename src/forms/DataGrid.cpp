/*
 * Shows a RowModel through a sorting proxy in a table view, with an optional footer row of labels
 * (one per column) for sums and a caption. Rows are always exchanged as source-model rows:
 * currentRow, selectRow, rowActivated and currentRowChanged all map through the proxy, so callers
 * never see sorted positions. Column widths come from three sources. setColumns sets each column's
 * default width. applySavedWidths restores saved widths and marks those columns user-sized.
 * fitColumns widens every other column to its content after a reset, an insert, a data change or a
 * footer update. A drag on a header records a width unless setWidth is making the change.
 * layoutFooter keeps the footer labels lined up under header sections as columns resize, move or
 * scroll.
 */
#include "forms/DataGrid.h"

#include "core/Prompts.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// A table view that tells whether a cell editor is open.
class GridView : public QTableView {
public:
    using QTableView::QTableView;
    // EditingState holds exactly while a cell editor is open; eventFilter uses this to route
    // Delete and Enter.
    bool isEditing() const { return state() == EditingState; }
};

// Sorting pulls in the rows not fetched yet, and compares numbers as numbers.
class SortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Rows still unfetched would be left out of the order, so all of them are fetched first.
    void sort(int column, Qt::SortOrder order) override {
        if (auto* m = qobject_cast<RowModel*>(sourceModel())) m->fetchAll();
        QSortFilterProxyModel::sort(column, order);
    }

protected:
    bool lessThan(const QModelIndex& l, const QModelIndex& r) const override {
        const QVariant a = l.data(Qt::EditRole), b = r.data(Qt::EditRole);
        bool okA = false, okB = false;
        const double da = a.toDouble(&okA), db = b.toDouble(&okB);
        // The comparison is numeric only when both values convert and the left one is not a
        // string. Two numbers 9 and 10 sort 9 first, while the strings "9" and "10" compare as
        // text, which puts "10" first.
        if (okA && okB && a.metaType().id() != QMetaType::QString) return da < db;
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }
};

// Numbers are edited with the decimals their column's format shows (six
// for a column without a format), so that 2.0004 or a unit price of 2.345
// is typed as it is rather than cut to the editor's default two.
class NumberDelegate : public QStyledItemDelegate {
public:
    NumberDelegate(const RowModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
            const QString format = m_model->columns().value(index.column()).format;
            const qsizetype dot = format.indexOf(u'.');
            // The decimals are the characters after the dot: "##0.00" has its dot at 3 in a length
            // of 6, giving 6 − 3 − 1 = 2, and "0.###" gives 3. A format with no dot, such as
            // "##0", gives 0, and an empty format gives 6.
            spin->setDecimals(dot >= 0 ? int(format.size() - dot - 1) : format.isEmpty() ? 6 : 0);
        }
        return editor;
    }

private:
    const RowModel* m_model;
};
} // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    m_model = new RowModel(this);
    m_proxy = new SortProxy(this);
    m_proxy->setSourceModel(m_model);
    m_view = new GridView(this);
    m_view->setObjectName(u"DBGridEh1"_s);
    m_view->setModel(m_proxy);
    // The delegate reads formats from the source model by the proxy's column number; this holds
    // because the proxy sorts rows and never reorders columns.
    m_view->setItemDelegate(new NumberDelegate(m_model, m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setTextElideMode(Qt::ElideRight); // a long name keeps its beginning
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->verticalHeader()->setVisible(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->installEventFilter(this);

    m_footer = new QWidget(this);
    m_footer->setFixedHeight(22);
    m_footer->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double-click on an editable cell opens its editor, since DoubleClicked is an edit
        // trigger. Only non-editable cells emit rowActivated, with the source row.
        if (!(m_model->flags(m_proxy->mapToSource(i)) & Qt::ItemIsEditable)) emit rowActivated(m_proxy->mapToSource(i).row());
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? m_proxy->mapToSource(cur).row() : -1); });
    connect(m_model, &RowModel::totalsChanged, this, &DataGrid::updateFooter);
    // A reset refits every column from its default. Inserts and data changes measure only the rows
    // involved, and those columns can only grow.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fitColumns(0, m_model->rowCount() - 1, true); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitColumns(first, last, false); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) { fitColumns(tl.row(), br.row(), false); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        // m_fitting is set while the program resizes a column, so only a user's drag gets here.
        // The width is stored by column name, so a later setColumns with the same names, or a
        // saved-width store, keeps it.
        if (m_fitting || column < 0 || column >= m_model->columns().size()) return;
        const QString name = m_model->columns()[column].name;
        m_userSized.insert(name);
        m_saved.insert(name, m_view->columnWidth(column));
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::layoutFooter);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, &DataGrid::layoutFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::layoutFooter);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = optionalColumnsMenu();
        // Columns not marked optional never appear in the menu, so a grid without them shows no
        // menu at all.
        if (!menu->actions().isEmpty()) menu->popup(m_view->horizontalHeader()->mapToGlobal(at));
    });
    // WidgetShortcut ties the find key to the view alone, so other widgets in the same window keep
    // the key.
    auto* findKey = new QShortcut(QKeySequence::Find, m_view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(findKey, &QShortcut::activated, this, &DataGrid::find);
}

QMenu* DataGrid::optionalColumnsMenu() {
    // The menu is rebuilt on every request. clear deletes the actions the menu owns, so toggled
    // connections from earlier builds do not pile up, and each check mark reflects the column's
    // current hidden state.
    if (!m_columnsMenu) m_columnsMenu = new QMenu(this);
    m_columnsMenu->clear();
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].optional) continue;
        QAction* a = m_columnsMenu->addAction(columns[i].title.isEmpty() ? columns[i].name : columns[i].title);
        a->setCheckable(true);
        a->setChecked(!m_view->isColumnHidden(i));
        const QString name = columns[i].name;
        connect(a, &QAction::toggled, this, [this, name](bool on) { setOptionalColumnShown(name, on); });
    }
    return m_columnsMenu;
}

void DataGrid::setOptionalColumnShown(const QString& name, bool shown) {
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Columns that are not optional are skipped, so this cannot hide a fixed column even if it
        // is passed that column's name.
        if (columns[i].name != name || !columns[i].optional) continue;
        m_view->setColumnHidden(i, !shown);
        layoutFooter();
    }
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    bool anySum = false;
    // Footer cells are recreated for the new column set, so m_footerCells stays aligned index for
    // index with the model's columns.
    qDeleteAll(m_footerCells);
    m_footerCells.clear();
    for (int i = 0; i < columns.size(); ++i) {
        setWidth(i, columns[i].width);
        m_view->setColumnHidden(i, !columns[i].visible);
        anySum = anySum || columns[i].sum;
        auto* cell = new QLabel(m_footer);
        cell->setAlignment(columns[i].align);
        cell->setStyleSheet(u"QLabel { background: #f3f3e0; border-right: 1px solid #ccc; padding: 0 3px; }"_s);
        m_footerCells << cell;
    }
    // The footer appears only if some column sums. applySavedWidths then ends with a full refit,
    // after the defaults set above.
    setShowFooter(anySum);
    applySavedWidths();
}

void DataGrid::setWidth(int column, int width) {
    // The rollback restores m_fitting when the guard leaves scope, so the resize this triggers is
    // not recorded as the user's.
    const QScopedValueRollback guard(m_fitting, true);
    m_view->setColumnWidth(column, width);
}

namespace {
// Texts wider than this elide at their end (the whole text is the cell's tip).
constexpr int kTextLimit = 320;
} // namespace

// On reset a column starts from the larger of its default width and its title plus padding;
// otherwise it starts from its current width, so it can only widen. Content is the widest cell in
// the measured rows or the footer text, plus padding. Plain text is capped at the larger of the
// default and kTextLimit: a 160-wide name column holding 500 pixels of text stops at 320.
// User-sized columns are never touched.
void DataGrid::fitColumns(int first, int last, bool reset) {
    const QList<GridColumn>& cols = m_model->columns();
    const QFontMetrics cellFont = m_view->fontMetrics();
    const QFontMetrics headerFont = m_view->horizontalHeader()->fontMetrics();
    const QFontMetrics footerFont = m_footer->fontMetrics();
    const int cellPad = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 6;
    const int headerPad = 2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_view) +
                          (m_view->isSortingEnabled() ? 18 : 6);
    // At most 1001 rows are measured per call, whatever the range passed in.
    last = std::min(last, first + 1000); // a long list is measured by its first rows
    bool widened = false;
    for (int c = 0; c < cols.size(); ++c) {
        if (m_userSized.contains(cols[c].name)) continue;
        const GridColumn& col = cols[c];
        const bool cut = !col.numeric && col.format.isEmpty(); // plain text may elide
        int w = reset ? std::max(col.width, headerFont.horizontalAdvance(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + headerPad)
                      : m_view->columnWidth(c);
        int content = 0;
        // A range such as 0..−1 measures no cells, leaving only the footer text to widen the
        // column.
        for (int r = std::max(0, first); r <= last && r < m_model->rowCount(); ++r)
            content = std::max(content, cellFont.horizontalAdvance(m_model->data(m_model->index(r, c), Qt::DisplayRole).toString()));
        if (m_showFooter && c < m_footerCells.size())
            content = std::max(content, footerFont.horizontalAdvance(m_footerCells[c]->text()) + 4);
        content += cellPad;
        if (cut) content = std::min(content, std::max(col.width, kTextLimit));
        w = std::max(w, content);
        if (w == m_view->columnWidth(c)) continue;
        // columnsWidened is emitted only when some column grew, not when a reset narrowed one.
        widened = widened || w > m_view->columnWidth(c);
        setWidth(c, w);
    }
    if (widened) emit columnsWidened();
}

int DataGrid::neededWidth() const {
    // The width counts the frame on both sides, room for a vertical scroll bar, the row header
    // when shown, and only visible columns.
    int w = 2 * m_view->frameWidth() + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view) + 2;
    if (m_view->verticalHeader()->isVisible()) w += m_view->verticalHeader()->width();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_view->isColumnHidden(c)) w += m_view->columnWidth(c);
    return w;
}

void DataGrid::restoreWidths(const QHash<QString, int>& widths) {
    m_saved = widths;
    applySavedWidths();
}

void DataGrid::applySavedWidths() {
    // Columns without a saved width, or with one under 8 pixels, stay unmarked, so the closing fit
    // sizes them from their content.
    m_userSized.clear();
    const QList<GridColumn>& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        const auto it = m_saved.constFind(cols[c].name);
        if (it == m_saved.constEnd() || *it < 8) continue;
        setWidth(c, *it);
        m_userSized.insert(cols[c].name);
    }
    fitColumns(0, m_model->rowCount() - 1, true);
}

void DataGrid::setSortingEnabled(bool on) {
    // No title is clicked yet: the rows stay in the order they were read
    // (the header's default indicator would sort them descending at once).
    if (on && !m_view->isSortingEnabled()) m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(on);
}

void DataGrid::setShowFooter(bool on) {
    m_showFooter = on;
    m_footer->setVisible(on);
    updateFooter();
}

void DataGrid::setFooterLabel(const QString& text) {
    m_footerLabel = text;
    updateFooter();
}

QString DataGrid::footerText(const QString& column) const {
    const int c = m_model->columnIndex(column);
    return c >= 0 && c < m_footerCells.size() ? m_footerCells[c]->text() : QString();
}

void DataGrid::setFooterSums(const QHash<QString, double>& sums) {
    m_footerSums = sums;
    updateFooter();
}

void DataGrid::updateFooter() {
    if (!m_showFooter) return;
    const QList<GridColumn>& cols = m_model->columns();
    bool labelPlaced = false;
    for (int i = 0; i < cols.size() && i < m_footerCells.size(); ++i) {
        if (cols[i].sum) {
            const auto given = m_footerSums.constFind(cols[i].name);
            // A sum given through setFooterSums overrides the model's own total for that column
            // name. Only the first visible column without a sum gets the caption; in the payables
            // layout, for example, that is 日期.
            const double sum = given != m_footerSums.constEnd() ? *given : m_model->sum(cols[i].name);
            m_footerCells[i]->setText(formatCell(sum, cols[i].format));
        } else if (!labelPlaced && cols[i].visible) {
            m_footerCells[i]->setText(m_footerLabel);
            labelPlaced = true;
        } else {
            m_footerCells[i]->clear();
        }
    }
    // The range 0..−1 measures footer texts only, so a long total widens its column without
    // rescanning rows.
    fitColumns(0, -1, false); // a sum wider than its column widens it
    layoutFooter();
}

void DataGrid::layoutFooter() {
    if (!m_showFooter) return;
    const int offset = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
    QHeaderView* h = m_view->horizontalHeader();
    for (int i = 0; i < m_footerCells.size(); ++i) {
        QLabel* cell = m_footerCells[i];
        if (h->isSectionHidden(i)) {
            cell->hide();
            continue;
        }
        // sectionViewportPosition already subtracts the horizontal scroll, so the footer labels
        // move with the columns; cells of hidden sections are hidden too.
        cell->setGeometry(offset + m_view->frameWidth() + h->sectionViewportPosition(i), 0, h->sectionSize(i), 22);
        cell->show();
    }
}

int DataGrid::currentRow() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

void DataGrid::selectRow(int modelRow) {
    // The argument is a source row; an out-of-range row maps to an invalid index and changes
    // nothing.
    const QModelIndex i = m_proxy->mapFromSource(m_model->index(modelRow, 0));
    if (!i.isValid()) return;
    m_view->setCurrentIndex(i);
    m_view->selectRow(i.row());
    m_view->scrollTo(i);
}

QList<int> DataGrid::rowsInViewOrder() const {
    m_model->fetchAll();
    QList<int> out;
    // Every row is fetched first, so the list covers the whole model in its sorted order.
    for (int r = 0; r < m_proxy->rowCount(); ++r) out << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
    return out;
}

QList<int> DataGrid::visibleColumnsInViewOrder() const {
    QList<int> out;
    QHeaderView* h = m_view->horizontalHeader();
    // Visual positions are walked in order and turned into logical columns, so a column the user
    // dragged first comes out first.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical)) out << logical;
    }
    return out;
}

void DataGrid::commitEdits() {
    // Moving the current cell commits an open editor's value to the model.
    const QModelIndex cur = m_view->currentIndex();
    m_view->setCurrentIndex(QModelIndex());
    m_view->setCurrentIndex(cur);
}

bool DataGrid::findNext(const QString& text) {
    if (text.isEmpty()) return false;
    m_model->fetchAll();
    const int rows = m_proxy->rowCount();
    // The search starts one row below the current row and wraps. With 10 rows and the current row
    // at 9, start is 10, and 10 % 10 = 0 brings it back to the top. Only visible columns are
    // searched, ignoring case.
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() + 1 : 0;
    for (int k = 0; k < rows; ++k) {
        const int r = (start + k) % rows;
        for (int c = 0; c < m_proxy->columnCount(); ++c) {
            if (m_view->isColumnHidden(c)) continue;
            if (m_proxy->index(r, c).data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
                selectRow(m_proxy->mapToSource(m_proxy->index(r, 0)).row());
                return true;
            }
        }
    }
    return false;
}

void DataGrid::find() {
    if (!m_prompts) return;
    const std::optional<QString> text = m_prompts->input(u"查找"_s, u"查找内容："_s, m_lastFind);
    // A cancelled or empty answer leaves m_lastFind unchanged, so the next prompt offers the
    // previous text again.
    if (!text || text->isEmpty()) return;
    m_lastFind = *text;
    if (!findNext(*text)) m_prompts->message(u"没有找到“%1”。"_s.arg(*text));
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Outside an editor, Delete is swallowed and reported as deletePressed; inside one, it
        // reaches the editor as a normal key.
        if (k->key() == Qt::Key_Delete && !static_cast<GridView*>(m_view)->isEditing()) {
            emit deletePressed();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_enterAcross) {
            const auto moveOn = [this] {
                const QModelIndex cur = m_view->currentIndex();
                if (!cur.isValid()) return;
                int next = cur.column();
                const int n = m_proxy->columnCount();
                // The move steps to the next visible column in the same row and wraps to the
                // first. If every other column is hidden, n steps bring it back to the column it
                // started from.
                for (int step = 0; step < n; ++step) {
                    next = (next + 1) % n;
                    if (!m_view->isColumnHidden(next)) break;
                }
                m_view->setCurrentIndex(m_proxy->index(cur.row(), next));
            };
            // Enter in a cell editor reaches the view too: the delegate posts
            // the value and closes its editor first, then the cell moves on.
            if (static_cast<GridView*>(m_view)->isEditing()) QMetaObject::invokeMethod(this, moveOn, Qt::QueuedConnection);
            else moveOn();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvik
