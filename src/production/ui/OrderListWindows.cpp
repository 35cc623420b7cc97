/*
 * Lists production orders for approval, reversal, modification, querying and scheduling, and picks
 * an order for other windows. OrderListBase holds the criteria bar and the service. It turns the
 * criteria into an OrderFilter, fills the result grid from the service's data sets and reads the
 * current order number from the "生产单号" column. Each subclass adds its buttons and columns and
 * overrides runQuery with its own service list. A window opened from a list receives a callback
 * from refreshing that reruns the query and reselects the changed order, as long as the list still
 * exists. ScheduleWindow edits rows in place and turns them into ScheduleRow values for saving and
 * printing. OrderPicker chooses its list by the caller's tag.
 */
#include "production/ui/OrderListWindows.h"

#include "core/Rights.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/print/PrintPreview.h"
#include "production/ui/OrderOpeners.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kNothingToShow = u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s;
const QString kNotQueried = u"请先进行查询，再导出Excel电子表格。"_s;
const QString kDisplayCaption = u"显示生产单内容"_s;
const QString kDictionaryPicker = u"Pub_ListDataDictForm"_s;
const QString kQty = u"0.###"_s;

// Every list opens on the date range from ten days before today through today; `checks` names the
// extra check boxes of the criteria bar.
CriteriaSetup listCriteria(const AppContext& ctx, const QStringList& checks = {}) {
    return {ProductionOrderService::criteriaColumns(), 0, ctx.today().addDays(-10), ctx.today(), checks};
}

// Quantity columns share the format kQty and a width of 80; `sum` is passed straight to
// GridColumn::number.
GridColumn qty(const QString& name, bool sum = false, const QString& title = {}) {
    return GridColumn::number(name, title, kQty, sum, 80);
}

// The criteria's date range in yyyy-MM-dd form joined by "--至--", used as an extra export heading.
QString datesText(const CriteriaBar& c) {
    const QString f = u"yyyy-MM-dd"_s;
    return c.from().toString(f) + u"--至--"_s + c.to().toString(f);
}

} // namespace

// ------------------------------------------------------------------ the base

OrderListBase::OrderListBase(AppContext& ctx, const CriteriaSetup& setup, QWidget* parent)
    : QueryWindow(ctx, parent), m_service(ctx), m_criteria(new CriteriaBar(this, setup)) {
    criteriaArea()->setTitle(u"查询条件"_s);
}

// The tool bar always reads 查询, then the window's own buttons in the order given, then the close
// button.
void OrderListBase::addTools(const QList<Tool>& own, const QString& closeCaption) {
    addStandardButtons({u"查询"_s});
    for (const auto& [caption, action] : own) addButton(caption, action);
    addStandardButtons({closeCaption});
}

// Only the column, text and date range come from the bar; other fields such as `done` keep their
// defaults unless a subclass sets them.
OrderFilter OrderListBase::filter() const {
    OrderFilter f;
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    f.from = m_criteria->from();
    f.to = m_criteria->to();
    return f;
}

void OrderListBase::setRows(const DataSet& rows) { result()->model()->setRows(rows.rows, rows.columns); }

// With rows but no current row, the first row counts as current, so a button works right after a
// query; the result is empty only when the grid is empty.
QString OrderListBase::currentNumber() const {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) return {};
    int row = result()->currentRow();
    if (row < 0) row = 0;
    return m->value(row, u"生产单号"_s).toString();
}

// An empty message suppresses the prompt, so a caller can fail silently.
QString OrderListBase::selectedOr(const QString& emptyMessage) {
    const QString no = currentNumber();
    if (no.isEmpty() && !emptyMessage.isEmpty()) ctx().prompts().message(emptyMessage);
    return no;
}

// If the order is no longer in the new result, findRow gives a negative row and the selection
// stays where the query left it.
void OrderListBase::refreshAt(const QString& number) {
    guarded([this] { onQuery(); });
    const int row = result()->model()->findRow(u"生产单号"_s, number);
    if (row >= 0) result()->selectRow(row);
}

namespace {

// What a window opened from a list calls back with: the list runs again on the order.
OrderChanged refreshing(OrderListBase* list) {
    // The opened window may outlive the list; once the list is destroyed the QPointer is null and
    // the callback does nothing.
    QPointer<OrderListBase> guard = list;
    return [guard](const QString& number) {
        if (guard) guard->refreshAt(number);
    };
}

// Shared by the approval, reversal and modification lists.
QList<GridColumn> reviewColumns() {
    return {GridColumn::text(u"订单编号"_s, {}, 110), GridColumn::text(u"生产单号"_s, {}, 120),
            GridColumn::date(u"单据日期"_s),          GridColumn::text(u"客户名称"_s, {}, 150),
            GridColumn::text(u"产品名称"_s, {}, 170), qty(u"订单数量"_s),
            GridColumn::text(u"制单员"_s, {}, 70),    GridColumn::flag(u"委外标志"_s)};
}

} // namespace

// ------------------------------------------------------- approval, reversal

OrderReviewListWindow::OrderReviewListWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : OrderListBase(ctx, listCriteria(ctx), parent), m_mode(mode) {
    addTools({{u"审批"_s, [this] { review(); }}, {u"反审"_s, [this] { reverse(); }}});
    result()->setColumns(reviewColumns());
    // In approval mode a double-click goes through the 审批 button, as a click on it would; in
    // reversal mode it shows the order.
    connect(result(), &DataGrid::rowActivated, this, [this] {
        if (m_mode == Mode::Approval) press(u"审批"_s);
        else guarded([this] { showSelected(); });
    });
    setMode(mode);
}

// The menu caption is matched against the service's function names; any other caption leaves the
// mode as it is.
void OrderReviewListWindow::applyMenuPreset(const QString& caption) {
    if (caption == ProductionOrderService::approvalFunction()) setMode(Mode::Approval);
    else if (caption == ProductionOrderService::reversalFunction()) setMode(Mode::Reversal);
}

// In the constructor the mode equals m_mode, so nothing runs. A later switch reruns the query only
// if one already ran, and clears m_started so the rerun counts as the opening list again.
void OrderReviewListWindow::setMode(Mode mode) {
    const bool changed = mode != m_mode;
    m_mode = mode;
    // Reviewing belongs to the approval list; both send a passed order back.
    showButton(u"审批"_s, mode == Mode::Approval);
    if (changed && m_started) {
        m_started = false;
        guarded([this] { onQuery(); });
    }
}

// `start` is true only on the first query after opening or after a mode switch, and only the
// approval list receives it.
void OrderReviewListWindow::runQuery() {
    const bool start = !m_started;
    m_started = true;
    setRows(m_mode == Mode::Approval ? m_service.approvalList(filter(), start) : m_service.reversalList(filter()));
}

void OrderReviewListWindow::review() {
    const QString no = selectedOr(kNothingToShow);
    if (no.isEmpty()) return;
    openOrderReview(*this, no, refreshing(this));
}

// With an empty list this returns without a message. After the service accepts, the confirmation
// is shown and the list is queried again.
void OrderReviewListWindow::reverse() {
    const QString no = currentNumber();
    if (no.isEmpty()) return;
    if (!ctx().prompts().confirm(u"真的要对选中的生产单进行反审批吗？"_s, u"系统提示"_s)) return;
    if (!accept(m_service.reverse(no))) return;
    ctx().prompts().message(ProductionOrderService::reversedMessage());
    onQuery();
}

void OrderReviewListWindow::showSelected() {
    const QString no = selectedOr(kNothingToShow);
    if (!no.isEmpty()) openOrderDisplay(*this, no, kDisplayCaption, true);
}

// ------------------------------------------------------------- modification

OrderEditListWindow::OrderEditListWindow(AppContext& ctx, QWidget* parent)
    : OrderListBase(ctx, listCriteria(ctx), parent) {
    addTools({{u"修改"_s, [this] { modify(); }}, {u"删除"_s, [this] { remove(); }}});
    result()->setColumns(reviewColumns());
    connect(result(), &DataGrid::rowActivated, this, [this] { press(u"修改"_s); });
}

// Uses the plain filter; the edit list has no check boxes.
void OrderEditListWindow::runQuery() { setRows(m_service.editList(filter())); }

void OrderEditListWindow::modify() {
    const QString no = selectedOr(kNothingToShow);
    if (no.isEmpty()) return;
    // The edit window reads the order again and its save refuses one passed meanwhile.
    openOrderForEdit(*this, no, refreshing(this));
}

// Confirmation comes before the service call; a refused removal leaves the list unrequeried.
void OrderEditListWindow::remove() {
    const QString no = selectedOr(u"没有可以删除的生产单, 请查询清楚!"_s);
    if (no.isEmpty()) return;
    if (!ctx().prompts().confirm(u"真的要删除选中的生产单吗？"_s, u"系统提示"_s)) return;
    // The service reads the order's flags again inside its transaction.
    if (accept(m_service.remove(no))) onQuery();
}

// ------------------------------------------------------------------ queries

OrderFindWindow::OrderFindWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : OrderListBase(ctx, listCriteria(ctx, {u"未完成订单"_s, u"已完成订单"_s}), parent), m_mode(mode) {
    // The criteria bar's check boxes are looked up by an object name equal to the caption passed
    // in `checks`.
    m_open = criteriaArea()->findChild<QCheckBox*>(u"未完成订单"_s);
    m_finished = criteriaArea()->findChild<QCheckBox*>(u"已完成订单"_s);
    // The two boxes exclude each other.
    connect(m_open, &QCheckBox::toggled, this, [this](bool on) {
        if (on) m_finished->setChecked(false);
    });
    connect(m_finished, &QCheckBox::toggled, this, [this](bool on) {
        if (on) m_open->setChecked(false);
    });
    QList<Tool> tools{{u"查看"_s, [this] { showSelected(); }}, {u"导出"_s, [this] { exportList(); }}};
    // 强制完成 exists only in query mode; find mode offers viewing and export.
    if (mode == Mode::Query) tools.append({u"强制完成"_s, [this] { forceComplete(); }});
    addTools(tools);

    QList<GridColumn> cols;
    // Find mode lists schedule numbers and material-issue flags; query mode lists the client, the
    // price and the review flags.
    if (mode == Mode::Find)
        cols = {GridColumn::text(u"订单编号"_s, {}, 110),   GridColumn::text(u"生产单号"_s, {}, 120),
                GridColumn::text(u"排产编号"_s, {}, 90),    GridColumn::text(u"产品名称"_s, {}, 170),
                GridColumn::text(u"规格"_s, {}, 100),       GridColumn::date(u"单据日期"_s),
                GridColumn::date(u"交货日期"_s),            qty(u"订单数量"_s, true),
                GridColumn::text(u"单位"_s, {}, 50),        GridColumn::flag(u"领料标志"_s),
                GridColumn::text(u"领料状态"_s, {}, 60),    qty(u"入库数量"_s, true),
                qty(u"已送数量"_s, true),                   qty(u"未交数量"_s, true),
                GridColumn::text(u"材料状态"_s, {}, 60),    GridColumn::text(u"入库状态"_s, {}, 60),
                GridColumn::text(u"送货状态"_s, {}, 60),    GridColumn::flag(u"完成标志"_s),
                GridColumn::flag(u"委外标志"_s),            GridColumn::text(u"委外加工商"_s, {}, 140)};
    else
        cols = {GridColumn::text(u"订单编号"_s, {}, 110),
                GridColumn::text(u"生产单号"_s, {}, 120),
                GridColumn::date(u"交货日期"_s),
                GridColumn::text(u"客户名称"_s, {}, 150),
                GridColumn::text(u"产品名称"_s, {}, 170),
                GridColumn::text(u"规格"_s, {}, 100),
                GridColumn::number(u"单价"_s, {}, u"0.00000"_s),
                qty(u"订单数量"_s, true),
                GridColumn::text(u"单位"_s, {}, 50),
                GridColumn::flag(u"审批标志"_s),
                GridColumn::flag(u"通过标志"_s),
                qty(u"入库数量"_s, true),
                qty(u"已送数量"_s, true),
                qty(u"未交数量"_s, true),
                GridColumn::text(u"材料状态"_s, {}, 60),
                GridColumn::text(u"入库状态"_s, {}, 60),
                GridColumn::text(u"送货状态"_s, {}, 60),
                GridColumn::flag(u"完成标志"_s),
                GridColumn::flag(u"委外标志"_s),
                GridColumn::text(u"委外加工商"_s, {}, 140),
                GridColumn::text(u"制单员"_s, {}, 70)};
    result()->setColumns(cols);
    // The footer shows totals for the columns created with `sum` set.
    result()->setShowFooter(true);
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
}

void OrderFindWindow::runQuery() {
    OrderFilter f = filter();
    // Open if the first box is checked, Finished if the second is, otherwise Any.
    f.done = m_open->isChecked()       ? OrderFilter::Done::Open
             : m_finished->isChecked() ? OrderFilter::Done::Finished
                                       : OrderFilter::Done::Any;
    // Rights are checked on every query, so the price column's visibility follows the user's
    // current rights for this function.
    if (m_mode == Mode::Query) {
        // Prices only for those who may see them.
        const int price = result()->model()->columnIndex(u"单价"_s);
        result()->view()->setColumnHidden(price, !canSeeAll(ctx(), functionName()));
    }
    setRows(m_mode == Mode::Find ? m_service.findList(f) : m_service.queryList(f));
}

void OrderFindWindow::showSelected() {
    const QString no = selectedOr(kNothingToShow);
    if (!no.isEmpty()) openOrderDisplay(*this, no, functionName(), m_mode == Mode::Query);
}

// Find and query mode get different sheet titles; the date range is added to the standard
// headings.
void OrderFindWindow::exportList() {
    QList<SheetHeading> headings =
        standardHeadings(ctx(), m_mode == Mode::Find ? u"(生产单情况表)"_s : u"(生产订单情况表)"_s);
    headings.append({4, 1, datesText(*m_criteria)});
    exportGrid(*this, *result(), headings, {}, kNotQueried);
}

// Forcing completion requires the 删除 right. refreshAt keeps the same order selected so its new
// flags show.
void OrderFindWindow::forceComplete() {
    if (!gate(u"删除"_s)) return;
    const QString no = selectedOr(u"没有可以强制完成的生产订单, 请查询清楚!"_s);
    if (no.isEmpty()) return;
    if (!ctx().prompts().confirm(u"真的要强制完成选中的生产订单吗？"_s, u"系统提示"_s)) return;
    // The approval is read again in the service's transaction.
    if (accept(m_service.forceComplete(no))) refreshAt(no);
}

// --------------------------------------------------------------- scheduling

ScheduleWindow::ScheduleWindow(AppContext& ctx, QWidget* parent) : OrderListBase(ctx, listCriteria(ctx), parent) {
    // The three show choices sit in the criteria area and carry their captions as object names;
    // 未排产 is checked at start.
    auto* choices = new QWidget(criteriaArea());
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    m_all = new QRadioButton(u"全部"_s, choices);
    m_unscheduled = new QRadioButton(u"未排产"_s, choices);
    m_scheduled = new QRadioButton(u"已排产"_s, choices);
    for (QRadioButton* b : {m_all, m_unscheduled, m_scheduled}) {
        b->setObjectName(b->text());
        row->addWidget(b);
    }
    m_unscheduled->setChecked(true);
    criteriaArea()->layout()->addWidget(choices);

    addTools({{u"保存"_s, [this] { save(); }}, {u"打印"_s, [this] { printGrid(); }}, {u"导出"_s, [this] { exportList(); }}},
             u" 关闭 "_s);

    // The column order must match the positional values in setScheduleRows. The hidden columns
    // carry client, tolerance, bundle weight and quality standard so that rows() can send them
    // back.
    result()->setColumns({
        GridColumn::text(u"生产单号"_s, {}, 120),
        GridColumn::text(u"生产班组"_s, {}, 90).setEditable(),
        GridColumn::text(u"生产机台"_s, {}, 90).setEditable(),
        GridColumn::text(u"排产编号"_s, {}, 90).setEditable(),
        GridColumn::date(u"排产日期"_s).setEditable(),
        GridColumn::date(u"交货日期"_s),
        GridColumn::text(u"物料编号"_s, {}, 90),
        GridColumn::text(u"产品名称"_s, {}, 160),
        GridColumn::text(u"规格"_s, {}, 90),
        GridColumn::text(u"单位"_s, {}, 50),
        qty(u"数量"_s),
        GridColumn::text(u"工艺要求"_s, {}, 160),
        GridColumn::text(u"备注"_s, {}, 140).setEditable(),
        GridColumn::text(u"客户编号"_s).setVisible(false),
        GridColumn::text(u"公差"_s).setVisible(false),
        GridColumn::number(u"扎重"_s).setVisible(false),
        GridColumn::text(u"质量标准"_s).setVisible(false),
    });
    // Cells are typed into; a double-click picks a team or machine, or shows the order.
    result()->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The row and column name are read before the guarded call; the column name comes from the
    // model's column list by index.
    connect(result()->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString column = result()->model()->columns().value(index.column()).name;
        const int row = result()->currentRow();
        guarded([this, row, column] { cellDoubleClicked(row, column); });
    });
    // doubleClicked is not emitted where there is no valid index, so the viewport filter is what
    // notices a double-click on an empty grid.
    result()->view()->viewport()->installEventFilter(this);
}

bool ScheduleWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on an empty grid has no order to show.
    if (watched == result()->view()->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        result()->model()->rowCount() == 0)
        ctx().prompts().message(u"没有可以查看详细信息的记录!"_s);
    // The event always continues to the base filter, so the message does not swallow it.
    return OrderListBase::eventFilter(watched, event);
}

QRadioButton* ScheduleWindow::showChoice(ScheduleFilter::Show show) const {
    switch (show) {
    case ScheduleFilter::Show::All: return m_all;
    case ScheduleFilter::Show::Unscheduled: return m_unscheduled;
    case ScheduleFilter::Show::Scheduled: return m_scheduled;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

// ScheduleFilter is filled by hand rather than through filter(). `start` is true only for the
// first query. With neither 全部 nor 已排产 checked, unscheduled orders are listed.
void ScheduleWindow::runQuery() {
    ScheduleFilter f;
    f.start = !m_started;
    m_started = true;
    f.show = m_all->isChecked()         ? ScheduleFilter::Show::All
             : m_scheduled->isChecked() ? ScheduleFilter::Show::Scheduled
                                        : ScheduleFilter::Show::Unscheduled;
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    f.from = m_criteria->from();
    f.to = m_criteria->to();
    setScheduleRows(m_service.scheduleList(f));
}

// Values are positional and must follow the column order set in the constructor.
void ScheduleWindow::setScheduleRows(const QList<ScheduleRow>& rows) {
    QList<QVariantList> out;
    for (const ScheduleRow& s : rows)
        out.append({s.number, s.team, s.machine, s.scheduleNo, s.scheduleDate, s.due, s.product, s.productName, s.size,
                    s.unit, s.quantity, s.special, s.remark, s.client, s.tolerance, s.bundleWeight, s.qualityStandard});
    result()->model()->setRows(out);
}

// Pending edits are committed first, so a cell still being typed is included. Text is trimmed; an
// empty or non-numeric number reads as 0, and an unreadable date gives a null QDate.
QList<ScheduleRow> ScheduleWindow::rows() const {
    result()->commitEdits();
    const RowModel* m = result()->model();
    QList<ScheduleRow> out;
    for (int r = 0; r < m->rowCount(); ++r) {
        const auto text = [&](const QString& c) { return m->value(r, c).toString().trimmed(); };
        ScheduleRow s;
        s.number = text(u"生产单号"_s);
        s.team = text(u"生产班组"_s);
        s.machine = text(u"生产机台"_s);
        s.scheduleNo = text(u"排产编号"_s);
        s.scheduleDate = m->value(r, u"排产日期"_s).toDate();
        s.due = m->value(r, u"交货日期"_s).toDate();
        s.product = text(u"物料编号"_s);
        s.productName = text(u"产品名称"_s);
        s.size = text(u"规格"_s);
        s.unit = text(u"单位"_s);
        s.quantity = m->value(r, u"数量"_s).toDouble();
        s.special = text(u"工艺要求"_s);
        s.remark = text(u"备注"_s);
        s.client = text(u"客户编号"_s);
        s.tolerance = m->value(r, u"公差"_s).toDouble();
        s.bundleWeight = m->value(r, u"扎重"_s).toDouble();
        s.qualityStandard = text(u"质量标准"_s);
        out.append(s);
    }
    return out;
}

// Team and machine open the dictionary picker for their category and write the picked "名称" into
// the clicked cell. The QPointer and the row bound guard against a grid that was closed or
// requeried with fewer rows meanwhile.
void ScheduleWindow::cellDoubleClicked(int row, const QString& column) {
    if (row < 0) return;
    if (column == u"生产班组"_s || column == u"生产机台"_s) {
        const bool team = column == u"生产班组"_s;
        QPointer<DataGrid> grid = result();
        openPicker(kDictionaryPicker, team ? u"生产单排产_生产班组"_s : u"生产单排产_机台"_s,
                   [grid, row, column](const RowModel& rows, int picked) {
                       if (grid && row < grid->model()->rowCount())
                           grid->model()->setValue(row, column, rows.value(picked, u"名称"_s));
                       return Result::ok();
                   },
                   false, team ? u"员工班别设置"_s : u"生产机台设置"_s);
        return;
    }
    // Other columns show the order only for 生产单号 and for columns from 排产日期 (index 4) on; 排产编号 at
    // index 3 opens nothing.
    const int at = result()->model()->columnIndex(column);
    if (column == u"生产单号"_s || at >= result()->model()->columnIndex(u"排产日期"_s))
        openOrderDisplay(*this, result()->model()->value(row, u"生产单号"_s).toString(), kDisplayCaption, false);
}

// The service reports orders it skipped for lacking a schedule number and orders it refused as
// reversed or completed; each group is added as a line after the success message.
void ScheduleWindow::save() {
    const ResultOf<ScheduleOutcome> r = m_service.saveSchedule(rows());
    if (!accept(r.status())) return;
    const ScheduleOutcome& o = r.value();
    QString text = u"您所输入的排产信息已经保存成功!"_s;
    if (!o.skipped.isEmpty())
        text += u"\n以下生产单没有输入排产编号, 没有保存: "_s + o.skipped.join(u", "_s);
    if (!o.refused.isEmpty())
        text += u"\n以下生产单已被反审或已完成, 没有保存: "_s + o.refused.join(u", "_s);
    ctx().prompts().message(text);
}

// Prints the grid as edited, including unsaved changes, since rows() reads the model.
void ScheduleWindow::printGrid() { showPrintResult(this, m_service.printSchedule(rows()), ctx().prompts()); }

void ScheduleWindow::exportList() {
    exportGrid(*this, *result(), standardHeadings(ctx(), u"(生产排产表)"_s), {}, kNotQueried);
}

// ------------------------------------------------------------------- picker

OrderPicker::OrderPicker(AppContext& ctx, QWidget* parent) : PickerWindow(ctx, parent) {
    setWindowTitle(u"生产订单列表"_s);
    // These tags are the callers kindOf distinguishes; any other tag lists with PickFor::Any.
    setKnownTags({u"生产单录入"_s, u"生产进度录入"_s, u"生产进度修改"_s, u"生产送库录入"_s, u"生产送货录入"_s,
                  u"入库单录入"_s, u"委外入库"_s, u"出库单录入"_s, u"委外出库"_s, u"出入库分类表"_s, u"领料对照表"_s,
                  u"生产领料统计"_s});
    // The picker searches one text field, so the column chooser is hidden and the label names what
    // the text is matched against.
    m_column->hide();
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == u"查询条件"_s) label->setText(u"订单编号或产品名称"_s);
    m_all = new QCheckBox(u"全部生产订单"_s, this);
    m_all->setObjectName(u"全部生产订单"_s);
    // The check box is added only if the second item of the search area's layout is a horizontal
    // row.
    if (auto* row = qobject_cast<QHBoxLayout*>(m_search->parentWidget()->layout()->itemAt(1)->layout()))
        row->addWidget(m_all);
    m_grid->setColumns({GridColumn::text(u"生产单号"_s, {}, 120), GridColumn::text(u"客户名称"_s, {}, 140),
                        GridColumn::text(u"订单编号"_s, {}, 100), GridColumn::date(u"单据日期"_s),
                        qty(u"订单数量"_s), qty(u"入库数量"_s), qty(u"已送数量"_s), GridColumn::text(u"制单员"_s, {}, 70),
                        GridColumn::text(u"产品名称"_s, {}, 160)});
    // Toggling 全部生产订单 lists again at once.
    connect(m_all, &QCheckBox::toggled, this, [this] { query(); });
    resize(760, 420);
}

// The caller's tag picks the list kind, e.g. "委外出库" gives OutsourcedIssue; an unknown tag gives
// Any.
ProductionOrderService::PickFor OrderPicker::kindOf(const QString& tag) {
    using P = ProductionOrderService::PickFor;
    if (tag == u"生产单录入"_s) return P::OldOrder;
    if (tag == u"生产进度录入"_s || tag == u"生产进度修改"_s) return P::Progress;
    if (tag == u"生产送库录入"_s) return P::SendToWarehouse;
    if (tag == u"生产送货录入"_s) return P::Delivery;
    if (tag == u"入库单录入"_s || tag == u"委外入库"_s) return P::OutsourcedReceipt;
    if (tag == u"出库单录入"_s || tag == u"委外出库"_s) return P::OutsourcedIssue;
    return P::Any;
}

void OrderPicker::list(const QString& condition) {
    // A caller opening the picker names its client; 查询 keeps it.
    if (returnTag() != m_tag || !condition.isEmpty()) {
        m_tag = returnTag();
        m_client = condition;
    }
    const ProductionOrderService::PickFor kind = kindOf(m_tag);
    // Receipts and issues of outsourced orders choose only among their own.
    const bool offerAll = kind != ProductionOrderService::PickFor::OutsourcedReceipt &&
                          kind != ProductionOrderService::PickFor::OutsourcedIssue;
    // The box is cleared under a QSignalBlocker, so its toggled handler does not start a second
    // query from within this one.
    if (!offerAll && m_all->isChecked()) {
        const QSignalBlocker quiet(m_all);
        m_all->setChecked(false);
    }
    m_all->setVisible(offerAll);
    // All orders are asked for only when the box is offered and checked.
    const DataSet rows =
        ProductionOrderService(ctx()).pickList(kind, m_client, m_search->text(), offerAll && m_all->isChecked());
    m_grid->model()->setRows(rows.rows, rows.columns);
}

} // namespace tarvik
