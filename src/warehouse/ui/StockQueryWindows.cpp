/*
 * Builds three warehouse query windows: a stock list filtered by warehouse, category and a text in
 * a chosen column; a list of stock against minimum levels; and a comparison of one product's
 * component needs with stock. Each window reads its criteria from its own widgets, hands them to
 * StockQueryService and loads the result into a DataGrid. The stock list keeps its sort column and
 * direction in members that criteria() passes with every query. So runQuery sets the footer sums
 * once, and fill re-reads the rows whenever a sortable title is clicked. Event filters give Enter
 * and Delete their meaning in the criteria widgets.
 */
#include "warehouse/ui/StockQueryWindows.h"

#include "core/Database.h"
#include "forms/DataGrid.h"
#include "forms/DocumentForm.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Display format shared by the quantity columns of the stock list and the comparison; it is turned
// into a QString where those columns are built.
constexpr char16_t kQuantity[] = u"##0.000";

// The date under an exported list's title, as the windows write it.
QString exportDate(const AppContext& ctx) { return ctx.today().toString(u"yyyy-MM-dd"_s); }

// The first entry has empty text and empty data, so criteria() reads an empty code when nothing is
// chosen. Each later entry shows the text and carries the code as item data. For example, items
// {{"01", "A"}} give two entries whose data are "" and "01".
QComboBox* codeBox(QWidget* parent, const QString& name, const QList<QPair<QString, QString>>& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItem(QString(), QString());
    for (const auto& [code, text] : items) box->addItem(text, code);
    box->setMinimumWidth(120);
    return box;
}

// True only for a key press whose key is in keys. Any other event type, key releases included,
// gives false, so callers fall through to the base filter.
bool isKey(QEvent* event, std::initializer_list<int> keys) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    for (int k : keys)
        if (key == k) return true;
    return false;
}

} // namespace

// ------------------------------------------------------------------ stock query

StockQueryWindow::StockQueryWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent) {
    const StockQueryService service(ctx);
    QWidget* area = criteriaArea();
    auto* row = new QHBoxLayout(area);
    m_warehouse = codeBox(area, u"仓库名称"_s, service.warehouses());
    m_category = codeBox(area, u"物料类别"_s, service.categories());
    m_column = new QComboBox(area);
    m_column->setObjectName(u"条件类型"_s);
    m_column->addItems(StockQueryService::searchColumns());
    m_text = new QLineEdit(area);
    m_text->setObjectName(u"查询条件"_s);
    m_text->setProperty("tarvikEnter", true); // Enter runs the query here
    const QList<QPair<QString, QWidget*>> fields{
        {u"仓库名称"_s, m_warehouse}, {u"物料类别"_s, m_category}, {u"条件类型"_s, m_column}, {u"查询条件"_s, m_text}};
    // Each criterion gets its caption as a label in front of it. Only the text edit has a stretch
    // factor of 1, so it takes the row's spare width.
    for (const auto& [caption, widget] : fields) {
        row->addWidget(new QLabel(caption, area));
        row->addWidget(widget, widget == m_text ? 1 : 0);
        registerField(caption, widget);
    }
    // The column box is left out, so Delete and Enter get their special meaning only in the
    // warehouse box, the category box and the text edit.
    for (QWidget* w : {static_cast<QWidget*>(m_warehouse), static_cast<QWidget*>(m_category), static_cast<QWidget*>(m_text)})
        w->installEventFilter(this);
    setOpeningFocus(m_warehouse);
    // Choosing a warehouse or a category runs the query at once, while the text waits for Enter.
    for (QComboBox* box : {m_warehouse, m_category})
        connect(box, &QComboBox::activated, this, [this] { guarded([this] { onQuery(); }); });

    const QString q = QString::fromUtf16(kQuantity);
    // Costs are hidden at first; a user who may see them can show them from the titles' menu.
    const bool costs = service.mayShowCosts();
    // Both cost columns go through this one rule, so average cost and stock cost are always
    // treated alike.
    auto costColumn = [costs](GridColumn c) { return costs ? c.setOptional() : c.setVisible(false); };
    result()->setColumns({GridColumn::text(u"仓库名称"_s, {}, 100), GridColumn::text(u"物料编号"_s, {}, 100),
                          GridColumn::text(u"物料描述"_s, {}, 180), GridColumn::text(u"规格"_s, {}, 100),
                          GridColumn::text(u"单位"_s, {}, 50), GridColumn::number(u"实有库存"_s, {}, q, true),
                          GridColumn::number(u"在途库存"_s, {}, q).setOptional(),
                          GridColumn::number(u"在产库存"_s, {}, q).setOptional(),
                          GridColumn::number(u"委外库存"_s, {}, q).setOptional(),
                          costColumn(GridColumn::number(u"平均成本"_s, {}, q)),
                          costColumn(GridColumn::number(u"库存成本"_s, u"金额"_s, u"##0.00"_s, true)),
                          GridColumn::text(u"条形码"_s, {}, 100), GridColumn::text(u"存放位置"_s, {}, 80),
                          GridColumn::text(u"备注"_s, {}, 120)});
    // The footer shows sums that runQuery sets from database totals, not sums of the rows loaded.
    result()->setShowFooter(true);
    // The titles order the list in the database, not the rows fetched so far.
    result()->setSortingEnabled(false);
    QHeaderView* header = result()->view()->horizontalHeader();
    header->setSectionsClickable(true);
    // A title click is routed to titleClicked, which decides whether the database order changes;
    // the grid's own sorting is switched off above.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { guarded([=, this] { titleClicked(section); }); });
    // Activating a row opens that row's material. The viewport filter below covers an empty list,
    // where there is no row to activate.
    connect(result(), &DataGrid::rowActivated, this, [this](int row) { guarded([=, this] { showMaterial(row); }); });
    result()->view()->viewport()->installEventFilter(this); // a double-click on an empty list

    addStandardButtons({u"查询"_s});
    addButton(u"导出"_s, [this] { exportList(); });
    addStandardButtons({u"退出"_s});
}

// Gathers the filter and the sort state, so the totals in runQuery and the rows in fill come from
// the same criteria. Codes are read from item data, so each box's blank first entry yields an
// empty code; the search text is trimmed.
StockCriteria StockQueryWindow::criteria() const {
    StockCriteria c;
    c.warehouse = m_warehouse->currentData().toString();
    c.category = m_category->currentData().toString();
    c.column = m_column->currentText();
    c.text = m_text->text().trimmed();
    c.sortColumn = m_sort;
    c.descending = m_descending;
    return c;
}

// Totals are fetched once per query and written to the footer before fill loads the rows. A later
// title click calls only fill, so the sums are left as they were.
void StockQueryWindow::runQuery() {
    const StockQueryService service(ctx());
    const StockTotals t = service.stockTotals(criteria());
    result()->setFooterSums({{u"实有库存"_s, t.quantity}, {u"库存成本"_s, t.cost}});
    fill();
}

void StockQueryWindow::fill() {
    // Replaces the grid's source with a query built from the current criteria, which carry m_sort
    // and m_descending, so any ordering happens in the database.
    result()->model()->setSource(querySource(StockQueryService(ctx()).stockQuery(criteria())));
    QHeaderView* header = result()->view()->horizontalHeader();
    // With no sort column the section is -1, and the indicator is hidden; a negative index from
    // columnIndex hides it as well.
    const int section = m_sort.isEmpty() ? -1 : result()->model()->columnIndex(m_sort);
    header->setSortIndicatorShown(section >= 0);
    header->setSortIndicator(section, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void StockQueryWindow::titleClicked(int section) {
    const QString name = result()->model()->columns().value(section).name;
    // Tracing clicks on one sortable title: the first click sorts ascending, because m_sort
    // differed; the second sorts descending; the third sorts ascending again. A click on a
    // different sortable title always starts ascending.
    if (StockQueryService::sortColumns().contains(name)) {
        // A second click on the column sorted ascending turns it round.
        m_descending = m_sort == name && !m_descending;
        m_sort = name;
    } else {
        // A title outside sortColumns() clears the sort, and fill reloads the rows without a sort
        // column.
        m_sort.clear();
        m_descending = false;
    }
    fill();
}

void StockQueryWindow::showMaterial(int row) {
    // A row of -1 comes from a double-click on the empty list. That case, and a model with no
    // rows, show the prompt instead of opening anything.
    if (row < 0 || result()->model()->rowCount() == 0) {
        ctx().prompts().message(u"没有可以查看的物料信息, 请先输入条件进行查询后再进行查看!"_s);
        return;
    }
    // Without a host, nothing opens. The material window is opened under this window's function
    // name, and if it opens it is shown the row's 物料编号.
    if (!host()) return;
    if (FunctionWindow* w = host()->openWindow(u"Bas_ShowMaterInfoForm"_s, functionName()))
        w->showDocument(result()->model()->value(row, u"物料编号"_s).toString());
}

void StockQueryWindow::exportList() {
    // Exports the grid with the title 物料库存表 and today's date as yyyy-MM-dd. notQueriedMessage is
    // passed on for exportGrid to use.
    exportGrid(*this, *result(), {{2, 2, u"(物料库存表)"_s}, {3, 2, exportDate(ctx())}}, {}, notQueriedMessage());
}

bool StockQueryWindow::eventFilter(QObject* watched, QEvent* event) {
    // With no rows there is nothing to activate, so a double-click on the viewport is consumed
    // here and reported through showMaterial(-1).
    if (watched == result()->view()->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        result()->model()->rowCount() == 0) {
        showMaterial(-1);
        return true;
    }
    // Enter in the text edit runs the query and is consumed, so it goes no further.
    if (watched == m_text && isKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
        guarded([this] { onQuery(); });
        return true;
    }
    // Delete resets one criterion: the text is emptied, or a code box returns to its blank first
    // entry, which means no filter. Delete anywhere else passes on to the base filter.
    if (isKey(event, {Qt::Key_Delete})) {
        if (watched == m_text) {
            m_text->clear();
            return true;
        }
        // qobject_cast gives null for a widget that isn't a combo box, and null matches neither
        // box.
        if (auto* box = qobject_cast<QComboBox*>(watched); box == m_warehouse || box == m_category) {
            box->setCurrentIndex(0);
            return true;
        }
    }
    return QueryWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ stock alarm

StockAlarmWindow::StockAlarmWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent) {
    // Builds the criteria bar with the alarm search columns and a 低于最低库存量 check box. The box is
    // then ticked, so belowOnly starts out true.
    m_criteria = new CriteriaBar(this, {StockQueryService::alarmColumns(), 1, {}, {}, {u"低于最低库存量"_s}});
    if (auto* box = criteriaArea()->findChild<QCheckBox*>(u"低于最低库存量"_s)) box->setChecked(true);
    result()->setColumns({GridColumn::text(u"物料编号"_s, {}, 100), GridColumn::text(u"物料描述"_s, {}, 180),
                          GridColumn::text(u"规格"_s, {}, 100), GridColumn::text(u"单位"_s, {}, 50),
                          GridColumn::number(u"实有库存"_s, {}, u"##0.###"_s),
                          GridColumn::number(u"在途库存"_s, {}, u"##0.###"_s).setVisible(false),
                          GridColumn::number(u"最高库存量"_s, {}, u"##0.###"_s),
                          GridColumn::number(u"最低库存量"_s, {}, u"##0.###"_s), GridColumn::text(u"仓库名称"_s, {}, 100)});
    // A row is painted red when belowMinimum holds for its 实有库存 and 最低库存量; other rows get an
    // invalid colour, which leaves the default.
    result()->model()->setRowColour([](const RowModel& m, int row) {
        return StockQueryService::belowMinimum(m.value(row, u"实有库存"_s).toDouble(),
                                               m.value(row, u"最低库存量"_s).toDouble())
                   ? QColor(Qt::red)
                   : QColor();
    });
    addStandardButtons({u"查询"_s});
    addButton(u"导出"_s, [this] { exportList(); });
    addStandardButtons({u"退出"_s});
}

void StockAlarmWindow::runQuery() {
    AlarmCriteria c;
    // opening is true only for the first query in the window's life; every later query passes
    // false.
    c.opening = !m_opened;
    m_opened = true;
    c.belowOnly = m_criteria->checked(u"低于最低库存量"_s);
    c.column = m_criteria->column();
    c.text = m_criteria->text();
    const DataSet rows = StockQueryService(ctx()).alarm(c);
    result()->model()->setRows(rows.rows, rows.columns);
}

// Exports the alarm list with the title 库存缺料情况表 and today's date.
void StockAlarmWindow::exportList() {
    exportGrid(*this, *result(), {{2, 3, u"(库存缺料情况表)"_s}, {3, 3, exportDate(ctx())}}, {}, notQueriedMessage());
}

// ------------------------------------------------------------- warehouse comparison

MaterialCompareWindow::MaterialCompareWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    m_product = new LookupEdit(area);
    m_product->setObjectName(u"物料描述"_s);
    m_product->setMinimumWidth(240);
    // The quantity starts at "0", which calculate refuses, so nothing is computed until a positive
    // number is entered.
    m_quantity = new QLineEdit(u"0"_s, area);
    m_quantity->setObjectName(u"生产数量"_s);
    m_quantity->setProperty("tarvikEnter", true); // Enter runs 计算 here
    m_quantity->installEventFilter(this);
    row->addWidget(new QLabel(u"物料描述"_s, area));
    row->addWidget(m_product, 1);
    row->addWidget(new QLabel(u"生产数量"_s, area));
    row->addWidget(m_quantity);
    registerField(u"物料描述"_s, m_product);
    registerField(u"生产数量"_s, m_quantity);
    // The picked row's 物料编号 and 物料描述 are handed to m_product through into().
    connect(m_product, &LookupEdit::pickRequested, this, [this] {
        openPicker(u"Pub_ListBomForm"_s, u"库存物料对比"_s, into(m_product, u"物料编号"_s, u"物料描述"_s));
    });
    body()->addWidget(area);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"DataQuery"_s);
    m_grid->setPrompts(&ctx.prompts());
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Unlike the stock list, the comparison has no optional state: its cost columns are simply
    // shown or hidden by mayShowComparisonCosts.
    const bool costs = StockQueryService(ctx).mayShowComparisonCosts();
    const QString q = QString::fromUtf16(kQuantity);
    m_grid->setColumns({GridColumn::text(u"物料编号"_s, {}, 100), GridColumn::text(u"物料描述"_s, {}, 180),
                        GridColumn::text(u"规格"_s, {}, 100), GridColumn::text(u"单位"_s, {}, 50),
                        GridColumn::number(u"库存数量"_s, {}, q), GridColumn::number(u"需要数量"_s, {}, q),
                        GridColumn::number(u"差异数量"_s, {}, q),
                        GridColumn::number(u"平均成本"_s, {}, u"##0.0000"_s).setVisible(costs),
                        GridColumn::number(u"成本金额"_s, {}, u"##0.0000"_s, true).setVisible(costs)});
    m_grid->setShowFooter(true);
    // A negative 差异数量 means the stock falls short of the need. Such rows get a red background and
    // yellow text.
    const auto shortRow = [](const RowModel& m, int r) { return m.value(r, u"差异数量"_s).toDouble() < 0; };
    m_grid->model()->setRowColour([shortRow](const RowModel& m, int r) { return shortRow(m, r) ? QColor(Qt::red) : QColor(); });
    m_grid->model()->setRowTextColour(
        [shortRow](const RowModel& m, int r) { return shortRow(m, r) ? QColor(Qt::yellow) : QColor(); });
    body()->addWidget(m_grid, 1);

    addButton(u"计算"_s, [this] { calculate(); });
    addButton(u"导出"_s, [this] { exportList(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
}

// Returns silently when no product is picked, when the quantity isn't a number, or when it is zero
// or less. For example, "abc" sets ok to false, and "-2" fails the sign test.
void MaterialCompareWindow::calculate() {
    bool ok = false;
    const double quantity = m_quantity->text().trimmed().toDouble(&ok);
    if (m_product->idStr().isEmpty() || !ok || quantity <= 0) return;
    const ResultOf<QList<ComparisonLine>> lines = StockQueryService(ctx()).compare(m_product->idStr(), quantity);
    // If accept rejects the status, the grid keeps its previous rows.
    if (!accept(lines.status())) return;
    QList<QVariantList> rows;
    for (const ComparisonLine& l : lines.value())
        rows.append({l.material, l.description, l.size, l.unit, l.stock, l.need, l.difference(), l.average, l.cost()});
    m_grid->model()->setRows(rows);
}

void MaterialCompareWindow::exportList() {
    // The export carries the product's text and the trimmed quantity beside the title.
    exportGrid(*this, *m_grid,
               {{1, 2, u"(仓库物料缺料表)"_s},
                {2, 1, u"物料描述: "_s},
                {2, 2, m_product->text()},
                {3, 1, u"生产数量: "_s},
                {3, 2, m_quantity->text().trimmed()}},
               {}, u"请先进行查询，再导出Excel电子表格。"_s);
}

bool MaterialCompareWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_quantity) {
        // Each time the field gains focus it is cleared; the FocusIn event is not consumed and
        // still reaches the base filter.
        if (event->type() == QEvent::FocusIn) m_quantity->clear();
        if (isKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
            guarded([this] { calculate(); });
            return true;
        }
    }
    return DataWindow::eventFilter(watched, event);
}

} // namespace tarvik
