/*
 * Provides the windows for entering and modifying production progress rows, and two list windows
 * that lead to them and to order display. ProgressGridWindow holds a single DataGrid whose
 * columns, gridRow and entryOf map to and from ProgressEntry. A recalc hook keeps 金额合计 equal to
 * the row's wage and looks up a typed order number once its cell is left. Double-clicks open
 * pickers whose callbacks write back into the row that was clicked. The entry and edit subclasses
 * hand the non-blank rows to ProgressService to add or replace. After a refusal, accepted moves
 * the focus to the offending column.
 */
#include "production/ui/ProgressWindows.h"

#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/PickerWindow.h"
#include "production/ui/OrderOpeners.h"

#include <QPointer>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Window names of the pickers opened from the grid's cells.
const QString kDictionaryPicker = u"Pub_ListDataDictForm"_s;
const QString kEmployeePicker = u"Pub_ListEmployeeInfoForm"_s;
const QString kProcessPicker = u"Pub_ListProFlowForm"_s;
const QString kOrderPicker = u"Pro_ListProductNoteForm"_s;
const QString kNothingToShow = u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s;
// Quantity format: up to three decimals, none shown when whole.
const QString kQty = u"0.###"_s;

GridColumn qty(const QString& name, const QString& title = {}, bool sum = false) {
    // An editable quantity column 76 wide. With sum set, the footer shows its total.
    return GridColumn::number(name, title, kQty, sum, 76).setEditable();
}

// The grid: the shown columns in their order, then the carried ones.
QList<GridColumn> gridColumns() {
    // gridRow fills these columns by position, so the two lists must keep the same order. The
    // columns after 质检员 are hidden and only carry values through to the saved entry.
    return {
        GridColumn::text(u"生产单号"_s, {}, 120).setEditable(),
        GridColumn::text(u"部件名称"_s, u"产品名称"_s, 150),
        GridColumn::date(u"日期"_s).setEditable(),
        GridColumn::text(u"班组名称"_s, {}, 70),
        GridColumn::text(u"员工编号"_s, {}, 90),
        GridColumn::text(u"员工姓名"_s, {}, 70),
        GridColumn::text(u"机台号"_s, {}, 90).setEditable(),
        GridColumn::text(u"工序编号"_s, {}, 70).setEditable(),
        GridColumn::text(u"工序名称"_s, {}, 90).setEditable(),
        GridColumn::number(u"工序单价"_s, {}, u"0.######"_s, false, 70).setEditable(),
        qty(u"接收数量"_s),
        qty(u"合格数量"_s, {}, true),
        qty(u"废品数量"_s, {}, true),
        qty(u"耗用工时"_s),
        qty(u"加班工时"_s),
        GridColumn::number(u"工资倍率"_s, u"加班倍率"_s, u"0.##"_s, false, 64).setEditable(),
        GridColumn::number(u"金额合计"_s, {}, u"##0.00"_s, true, 80),
        GridColumn::text(u"备注"_s, {}, 140).setEditable(),
        GridColumn::text(u"质检员"_s, {}, 70).setEditable(),
        GridColumn::number(u"序号"_s).setVisible(false),
        GridColumn::text(u"物料编号"_s).setVisible(false),
        GridColumn::text(u"工序内容"_s).setVisible(false),
        GridColumn::number(u"完成数量"_s).setVisible(false),
        GridColumn::text(u"材料批号"_s).setVisible(false),
        GridColumn::text(u"材料规格"_s).setVisible(false),
        GridColumn::number(u"发料数量"_s).setVisible(false),
        GridColumn::number(u"本批应做"_s).setVisible(false),
        GridColumn::text(u"录入员"_s).setVisible(false),
    };
}

QVariantList gridRow(const ProgressEntry& e) {
    // An invalid date is stored as an empty value so that the date cell shows blank. 金额合计 is
    // computed from the entry rather than stored.
    return {e.order,          e.productName, e.date.isValid() ? QVariant(e.date.date()) : QVariant(),
            e.team,           e.worker,      e.workerName,
            e.machine,        e.processCode, e.processName,
            e.rate,           e.received,    e.good,
            e.scrap,          e.hours,       e.overtime,
            e.factor,         e.wage(),      e.remark,
            e.inspector,      e.id,          e.product,
            e.processContent, e.done,        e.batch,
            e.materialSize,   e.issued,      e.due,
            e.enteredBy};
}

ProgressEntry entryOf(const RowModel& m, int r) {
    // Values are read by column name, so hiding or moving columns does not matter here. Empty
    // number cells read as 0 and texts are trimmed.
    const auto text = [&](const QString& c) { return m.value(r, c).toString().trimmed(); };
    const auto num = [&](const QString& c) { return m.value(r, c).toDouble(); };
    ProgressEntry e;
    e.id = m.value(r, u"序号"_s).toLongLong();
    e.order = text(u"生产单号"_s);
    e.productName = text(u"部件名称"_s);
    const QDate day = m.value(r, u"日期"_s).toDate();
    // A grid date becomes that day at midnight; an empty cell leaves the entry's date unset.
    if (day.isValid()) e.date = QDateTime(day, QTime(0, 0));
    e.team = text(u"班组名称"_s);
    e.worker = text(u"员工编号"_s);
    e.workerName = text(u"员工姓名"_s);
    e.machine = text(u"机台号"_s);
    e.processCode = text(u"工序编号"_s);
    e.processName = text(u"工序名称"_s);
    e.rate = num(u"工序单价"_s);
    e.received = num(u"接收数量"_s);
    e.good = num(u"合格数量"_s);
    e.scrap = num(u"废品数量"_s);
    e.hours = num(u"耗用工时"_s);
    e.overtime = num(u"加班工时"_s);
    e.factor = num(u"工资倍率"_s);
    e.remark = text(u"备注"_s);
    e.inspector = text(u"质检员"_s);
    e.product = text(u"物料编号"_s);
    e.processContent = text(u"工序内容"_s);
    e.done = num(u"完成数量"_s);
    e.batch = text(u"材料批号"_s);
    e.materialSize = text(u"材料规格"_s);
    e.issued = num(u"发料数量"_s);
    e.due = num(u"本批应做"_s);
    e.enteredBy = text(u"录入员"_s);
    return e;
}

// A row the user has not begun: no order, process or worker.
bool blank(const ProgressEntry& e) {
    // Rows with none of the three are skipped by rows(), such as the trailing blank row kept for
    // typing.
    return e.order.isEmpty() && e.processName.isEmpty() && e.workerName.isEmpty();
}

CriteriaSetup progressCriteria(const AppContext& ctx) {
    // Queries start on criteria column 0, from yesterday to today.
    return {ProgressService::criteriaColumns(), 0, ctx.today().addDays(-1), ctx.today(), {}};
}

} // namespace

// ------------------------------------------------------------------ the grid

ProgressGridWindow::ProgressGridWindow(AppContext& ctx, const Tags& tags, QWidget* parent)
    : DataWindow(ctx, parent), m_service(ctx), m_grid(new DataGrid(this)), m_tags(tags) {
    m_grid->setColumns(gridColumns());
    m_grid->setShowFooter(true);
    body()->addWidget(m_grid);
    // Cells are edited only by key presses, so a double-click is left free for the pickers.
    m_grid->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Any changed cell other than the order number recomputes the row's wage from the whole row.
    m_grid->model()->setRecalc([this](RowModel& m, int row, const QString& changed) {
        if (changed == u"生产单号"_s) {
            // Leaving the cell: the typed text is looked up among the approved orders.
            QTimer::singleShot(0, this, [this, row] { guarded([this, row] { orderTyped(row); }); });
            return;
        }
        m.setValue(row, u"金额合计"_s, entryOf(m, row).wage());
    });
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The column is identified by the model's column name, which is the name cellDoubleClicked
        // compares against.
        const QString column = m_grid->model()->columns().value(index.column()).name;
        const int row = m_grid->currentRow();
        guarded([this, row, column] { cellDoubleClicked(row, column); });
    });
    // Windows start read-only until a subclass turns editing on.
    setEditing(false);
    resize(1280, 460);
}

QList<ProgressEntry> ProgressGridWindow::rows() const {
    // Commits the open editor first, so a cell still being typed counts.
    m_grid->commitEdits();
    QList<ProgressEntry> out;
    for (int r = 0; r < m_grid->model()->rowCount(); ++r)
        if (const ProgressEntry e = entryOf(*m_grid->model(), r); !blank(e)) out << e;
    return out;
}

void ProgressGridWindow::setRows(const QList<ProgressEntry>& rows) {
    QList<QVariantList> out;
    for (const ProgressEntry& e : rows)
        out << gridRow(e);
    m_grid->model()->setRows(out);
    // While editing, a window that keeps a blank row always gets one free row at the bottom for
    // typing.
    if (m_editing && m_blankRow) addBlankRow();
}

void ProgressGridWindow::addBlankRow() {
    m_grid->model()->appendRow();
}

void ProgressGridWindow::setEditing(bool on) {
    m_editing = on;
    m_grid->model()->setReadOnly(!on);
}

bool ProgressGridWindow::accepted(const Result& r) {
    // On failure the message is shown and the focus goes to the column the result names, or to
    // 生产单号 when it names none. The first row is selected first, so the focus lands there. An
    // unknown column name leaves the current cell as it is.
    if (r) return true;
    accept(r);
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
    const int column = m_grid->model()->columnIndex(r.field().isEmpty() ? u"生产单号"_s : r.field());
    const QModelIndex at = m_grid->view()->currentIndex();
    if (column >= 0 && at.isValid()) m_grid->view()->setCurrentIndex(at.sibling(at.row(), column));
    m_grid->view()->setFocus();
    return false;
}

void ProgressGridWindow::orderTyped(int row) {
    RowModel* m = m_grid->model();
    // The row is checked again because it may have been removed before this deferred call ran.
    if (row < 0 || row >= m->rowCount()) return;
    const QString typed = m->value(row, u"生产单号"_s).toString().trimmed();
    if (typed.isEmpty()) return;
    const ResultOf<ProgressEntry> found = m_service.rowForOrder(typed);
    // An order not found among those the service offers is cleared from the cell, and the cursor
    // goes back to the first column of the row.
    if (!found) {
        m->setValue(row, u"生产单号"_s, QString());
        ctx().prompts().message(found.message());
        m_grid->selectRow(row);
        m_grid->view()->setCurrentIndex(
            m_grid->view()->model()->index(m_grid->view()->currentIndex().row(), 0));
        return;
    }
    fillOrder(row, found.value());
}

void ProgressGridWindow::fillOrder(int row, const ProgressEntry& e) {
    RowModel* m = m_grid->model();
    m->setValue(row, u"生产单号"_s, e.order);
    m->setValue(row, u"物料编号"_s, e.product);
    m->setValue(row, u"部件名称"_s, e.productName);
    m->setValue(row, u"日期"_s, e.date.date());
    // Received, done and good quantities all start at the order's good quantity.
    for (const QString& c : {u"接收数量"_s, u"完成数量"_s, u"合格数量"_s})
        m->setValue(row, c, e.good);
    m->setValue(row, u"工资倍率"_s, e.factor);
    m->setValue(row, u"质检员"_s, e.inspector);
    m->setValue(row, u"录入员"_s, e.enteredBy);
    // The wage is recomputed from the row after the values above have been written.
    m->setValue(row, u"金额合计"_s, entryOf(*m, row).wage());
    // Filling the last row adds a new blank one, so a row is always left to type into.
    if (m_blankRow && row == m->rowCount() - 1) addBlankRow();
}

void ProgressGridWindow::cellDoubleClicked(int row, const QString& column) {
    if (!m_editing || row < 0) return;
    // The callbacks below can run after the grid is gone or the row is removed. The QPointer and
    // the row check make them do nothing then.
    QPointer<DataGrid> grid = m_grid;
    // Writes picked values into the row the double-click was on.
    const auto into = [grid, row](const QList<QPair<QString, QString>>& pairs) {
        return [grid, row, pairs](const RowModel& rows, int picked) {
            if (!grid || row >= grid->model()->rowCount()) return Result::ok();
            for (const auto& [to, from] : pairs)
                grid->model()->setValue(row, to, rows.value(picked, from));
            grid->model()->setValue(row, u"金额合计"_s, entryOf(*grid->model(), row).wage());
            return Result::ok();
        };
    };
    const QString order = m_grid->model()->value(row, u"生产单号"_s).toString();
    if (column == u"生产单号"_s) {
        QPointer<ProgressGridWindow> self = this;
        // The picked order number is written, and then the same lookup as for a typed number fills
        // the rest of the row.
        openPicker(kOrderPicker, m_tags.order, [self, row](const RowModel& rows, int picked) {
            if (!self || row >= self->m_grid->model()->rowCount()) return Result::ok();
            self->m_grid->model()->setValue(row, u"生产单号"_s, rows.value(picked, u"生产单号"_s));
            self->guarded([self, row] { self->orderTyped(row); });
            return Result::ok();
        });
    } else if (column == u"班组名称"_s) {
        // The dictionary picker is filtered by the dictionary name, here the team list and below
        // the machine list.
        openPicker(kDictionaryPicker, m_tags.team, into({{u"班组名称"_s, u"名称"_s}}), false,
                   u"员工班别设置"_s);
    } else if (column == u"机台号"_s) {
        openPicker(kDictionaryPicker, m_tags.machine, into({{u"机台号"_s, u"名称"_s}}), false,
                   u"生产机台设置"_s);
    } else if (column == u"员工姓名"_s) {
        // The employee picker is filtered by the row's team.
        openPicker(kEmployeePicker, m_tags.worker,
                   into({{u"员工编号"_s, u"员工编号"_s}, {u"员工姓名"_s, u"员工姓名"_s}}), false,
                   m_grid->model()->value(row, u"班组名称"_s).toString());
    } else if (column == u"工序编号"_s || column == u"工序名称"_s) {
        // The process picker is filtered by the row's order number.
        openPicker(kProcessPicker, m_tags.order,
                   into({{u"工序编号"_s, u"工序编号"_s},
                         {u"工序名称"_s, u"工序名称"_s},
                         {u"工序内容"_s, u"工序内容"_s},
                         {u"工序单价"_s, u"工序单价"_s}}),
                   false, order);
    }
}

// ------------------------------------------------------------------ entry

ProgressEntryWindow::ProgressEntryWindow(AppContext& ctx, QWidget* parent)
    : ProgressGridWindow(
          ctx,
          {u"生产进度录入"_s, u"生产单进度录入_印刷"_s, u"生产单进度录入_工序"_s, u"生产单进度录入_机台"_s},
          parent) {
    setWindowTitle(u"生产进度录入"_s);
    // The entry window keeps one blank row at the bottom while editing.
    setKeepsBlankRow(true);
    addButton(u"新建"_s, [this] { startNew(); });
    addButton(u"删除"_s, [this] { deleteRow(); });
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"重做"_s, [this] { redo(); });
    addButton(u" 退出 "_s, [this] { closeWindow(); });
}

void ProgressEntryWindow::startNew() {
    // A second 新建 is refused while entry is already in progress; 重做 must end it first.
    if (editing())
        return ctx().prompts().message(
            u"您已经新建一项新的单据，但还没有保存，若不想保存请按“重做”后再按新建！"_s);
    setEditing(true);
    // Clearing the rows while editing leaves just the blank row, which is then selected.
    setRows({});
    grid()->selectRow(0);
    grid()->view()->setFocus();
}

void ProgressEntryWindow::deleteRow() {
    if (!editing() || grid()->currentRow() < 0) return;
    grid()->model()->removeRow(grid()->currentRow());
    // Deleting the last row puts a blank one back, so typing can continue.
    if (grid()->model()->rowCount() == 0) addBlankRow();
}

void ProgressEntryWindow::save() {
    if (!editing()) return ctx().prompts().message(u"您没有新建生产进度, 无需进行保存!"_s);
    // Only non-blank rows are sent; on a refusal the window stays in editing with the focus moved.
    if (!accepted(m_service.add(rows(), functionName()))) return;
    ctx().prompts().message(ProgressService::savedMessage());
    // Leaving editing before setRows shows the saved rows read-only, without the blank row.
    setEditing(false);
    setRows(rows());
}

void ProgressEntryWindow::redo() {
    // Discards everything typed and ends editing.
    setEditing(false);
    setRows({});
}

// ------------------------------------------------------------------ edit

ProgressEditWindow::ProgressEditWindow(AppContext& ctx, QWidget* parent)
    : ProgressGridWindow(
          ctx,
          {u"生产进度修改"_s, u"生产单进度修改_印刷"_s, u"生产单进度修改_工序"_s, u"生产单进度修改_机台"_s},
          parent) {
    setWindowTitle(u"生产进度修改"_s);
    addButton(u"删除"_s, [this] { deleteRow(); });
    addButton(u"保存"_s, [this] { save(); });
    addButton(u" 退出 "_s, [this] { closeWindow(); });
}

bool ProgressEditWindow::editOrder(const QString& number) {
    // Always returns true; an order with no progress rows simply shows an empty grid.
    m_order = number;
    reload();
    return true;
}

void ProgressEditWindow::reload() {
    // The loaded rows are kept as the before-state that save hands to replace together with the
    // edited rows.
    m_loaded = m_service.entries(m_order);
    setEditing(true);
    setRows(m_loaded);
}

void ProgressEditWindow::deleteRow() {
    // Unlike entry, no blank row is added back, so every row can be removed.
    if (grid()->currentRow() < 0) return;
    grid()->model()->removeRow(grid()->currentRow());
}

void ProgressEditWindow::save() {
    if (!accepted(m_service.replace(m_loaded, rows(), functionName()))) return;
    ctx().prompts().message(ProgressService::modifiedMessage());
    // Reloading after a successful save makes m_loaded match what is now stored.
    reload();
}

// ------------------------------------------------------------------ order list

ProgressOrderListWindow::ProgressOrderListWindow(AppContext& ctx, QWidget* parent)
    : OrderListBase(ctx,
                    {ProductionOrderService::criteriaColumns(), 0, ctx.today().addDays(-30), ctx.today(), {}},
                    parent) {
    // The default range is the last 30 days; activating a row does the same as 修改.
    addTools({{u"修改"_s, [this] { openSelected(); }}}, u" 退出 "_s);
    result()->setColumns({GridColumn::text(u"订单编号"_s, {}, 100), GridColumn::date(u"单据日期"_s),
                          GridColumn::date(u"交货日期"_s), GridColumn::text(u"生产单号"_s, {}, 120),
                          GridColumn::text(u"客户名称"_s, {}, 140), GridColumn::text(u"产品名称"_s, {}, 150),
                          GridColumn::text(u"规格"_s, {}, 80), GridColumn::number(u"订单数量"_s, {}, kQty),
                          GridColumn::text(u"单位"_s, {}, 40), GridColumn::flag(u"领料标志"_s),
                          GridColumn::number(u"入库数量"_s, {}, kQty), GridColumn::flag(u"完成标志"_s),
                          GridColumn::text(u"制单员"_s, {}, 70)});
    connect(result(), &DataGrid::rowActivated, this, [this] { press(u"修改"_s); });
}

void ProgressOrderListWindow::runQuery() {
    setRows(m_service.progressList(filter()));
}

void ProgressOrderListWindow::openSelected() {
    // An empty number (nothing chosen) or no host ends here. The edit window is used only if the
    // opened window really is a ProgressEditWindow.
    const QString no = selectedOr(kNothingToShow);
    if (no.isEmpty() || !host()) return;
    if (auto* w = qobject_cast<ProgressEditWindow*>(
            host()->openWindow(u"Pro_EditProductProgressForm"_s, functionName())))
        w->editOrder(no);
}

// ------------------------------------------------------------------ query

ProgressFindWindow::ProgressFindWindow(AppContext& ctx, QWidget* parent)
    : OrderListBase(ctx, progressCriteria(ctx), parent) {
    addTools({{u"查看"_s, [this] { showSelected(); }}, {u"导出"_s, [this] { exportList(); }}}, u" 退出 "_s);
    result()->setColumns(
        {GridColumn::number(u"序号"_s, {}, u"0"_s, false, 50), GridColumn::date(u"日期"_s),
         GridColumn::text(u"生产单号"_s, {}, 120), GridColumn::text(u"生产机台"_s, {}, 90),
         GridColumn::text(u"客户名称"_s, {}, 140), GridColumn::text(u"产品名称"_s, {}, 150),
         GridColumn::text(u"规格"_s, {}, 80), GridColumn::text(u"工序名称"_s, {}, 80),
         GridColumn::number(u"接收数量"_s, {}, kQty), GridColumn::number(u"合格数量"_s, {}, kQty, true),
         GridColumn::number(u"废品数量"_s, {}, kQty), GridColumn::text(u"班组名称"_s, {}, 70),
         GridColumn::text(u"员工姓名"_s, {}, 70), GridColumn::text(u"备注"_s, {}, 120),
         GridColumn::text(u"质检员"_s, {}, 70), GridColumn::text(u"录入员"_s, {}, 70)});
    result()->setShowFooter(true);
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
}

void ProgressFindWindow::runQuery() {
    // The filter is taken straight from the criteria: the column, the text and the date range.
    ProgressFilter f;
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    f.from = m_criteria->from();
    f.to = m_criteria->to();
    setRows(ProgressService(ctx()).findList(f));
}

void ProgressFindWindow::showSelected() {
    const QString no = selectedOr(kNothingToShow);
    if (!no.isEmpty()) openOrderDisplay(*this, no, u"显示生产单内容"_s, false);
}

void ProgressFindWindow::exportList() {
    // An empty result is refused with the same message that exportGrid is given.
    if (result()->model()->rowCount() == 0)
        return ctx().prompts().message(u"请先进行统计，再导出Excel电子表格。"_s);
    exportGrid(*this, *result(),
               criteriaHeadings(u"(车间生产完成情况明细表)"_s, m_criteria->column(), m_criteria->text(),
                                m_criteria->from(), m_criteria->to()),
               {}, u"请先进行统计，再导出Excel电子表格。"_s);
}

} // namespace tarvik
