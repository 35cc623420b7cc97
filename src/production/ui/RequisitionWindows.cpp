/*
 * Holds three windows for material requisition plans: a list of orders, the plan window itself,
 * and a query over stored plan lines. 选择 in the order list opens a plan window in Entry mode and
 * fills it from the chosen order through RequisitionPlanService::open. It hands openOrder a
 * callback that reruns the list once the plan is saved. The plan window keeps the service's plan
 * in m_plan, and gather lays the header, date, issue box and lines over it for the save. The
 * query's 查看 opens the display window with the selected plan number.
 */
#include "production/ui/RequisitionWindows.h"

#include "core/Rounding.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTable = u"Pro_领料计划主表"_s;
const QString kPlanWindow = u"Pro_EnterMaterialPlanForm"_s;
const QString kShowWindow = u"Pro_ShowMaterialPlanForm"_s;
const QString kDepartmentPicker = u"Pub_ListDeptForm"_s;
const QString kEmployeePicker = u"Pub_ListEmployeeInfoForm"_s;
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kPickerTag = u"领料单录入"_s;
const QString kNothingToShow = u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s;
const QString kQty = u"##0.000"_s;

} // namespace

// ------------------------------------------------------------- the orders

RequisitionOrderListWindow::RequisitionOrderListWindow(AppContext& ctx, QWidget* parent)
    : OrderListBase(ctx, {ProductionOrderService::criteriaColumns(), 0, ctx.today().addDays(-10), ctx.today()},
                    parent) {
    // 选择 is the only extra tool; a row activated in the result grid presses the same button, so
    // both take the path through choose.
    addTools({{u"选择"_s, [this] { choose(); }}});
    result()->setColumns({GridColumn::text(u"订单编号"_s, {}, 110), GridColumn::text(u"生产单号"_s, {}, 120),
                          GridColumn::date(u"单据日期"_s), GridColumn::text(u"产品名称"_s, {}, 170),
                          GridColumn::number(u"订单数量"_s, {}, u"0.###"_s, false, 80), GridColumn::flag(u"领料标志"_s),
                          GridColumn::text(u"制单员"_s, {}, 70)});
    connect(result(), &DataGrid::rowActivated, this, [this] { press(u"选择"_s); });
    installEnterNavigation();
}

// A fresh RequisitionPlanService is built from the context on every run, with the list's current
// filter.
void RequisitionOrderListWindow::runQuery() { setRows(RequisitionPlanService(ctx()).orders(filter())); }

void RequisitionOrderListWindow::choose() {
    // An empty number ends the action, and so does a window with no host to open the plan in.
    const QString no = selectedOr(kNothingToShow);
    if (no.isEmpty() || !host()) return;
    // The cast yields null when the opened window is not a RequisitionPlanWindow, and then nothing
    // more happens.
    auto* w = qobject_cast<RequisitionPlanWindow*>(host()->openWindow(kPlanWindow, functionName()));
    if (!w) return;
    // The callback outlives this call, so it holds a guarded pointer; if the list was closed
    // before the plan is saved, the callback does nothing.
    QPointer<RequisitionOrderListWindow> self = this;
    // After the plan's save the list runs again and stays on the order.
    if (!w->openOrder(no, [self](const QString&) {
            // The list reruns and keeps the row of the number that was current when the plan was
            // saved.
            if (self) self->refreshAt(self->currentNumber());
        }))
        w->closeWindow();
}

// --------------------------------------------------------------- the plan

RequisitionPlanWindow::RequisitionPlanWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    // Only labels that exist among the children at this point are renamed, so the base form's
    // labels get the plan's wording and later labels are untouched.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == u"单号："_s) l->setText(u"计划编号："_s);
        else if (l->text() == u"日期："_s) l->setText(u"单据日期："_s);
    }
    using P = RequisitionPlan;
    // Only 领料部门 and 领料人 take pickers. The order, client and product fields are read-only and come
    // from the plan the service opened. 备注 is tied to the table's 备注 column.
    m_header = new DocumentHeader<P>(
        this, headerArea(),
        {HeaderField::readOnly(u"生产单号："_s), HeaderField::readOnly(u"订单编号："_s),
         HeaderField::lookup(u"领料部门："_s), HeaderField::readOnly(u"客户编号："_s),
         HeaderField::readOnly(u"客户名称："_s).spans(2), HeaderField::readOnly(u"产品编号："_s),
         HeaderField::readOnly(u"产品名称："_s).spans(2), HeaderField::lookup(u"领料人："_s).typedIn(),
         HeaderField::text(u"备  注："_s, kTable, u"备注"_s).spans(2)});
    // 领料部门 carries two values: the shown name goes to departmentName, and the code behind the
    // lookup goes to department.
    m_header->bind(u"生产单号"_s, &P::order)
        .bind(u"订单编号"_s, &P::orderNo)
        .bind(u"领料部门"_s, &P::departmentName)
        .bindCode(u"领料部门"_s, &P::department)
        .bind(u"客户编号"_s, &P::clientCode)
        .bind(u"客户名称"_s, &P::clientName)
        .bind(u"产品编号"_s, &P::product)
        .bind(u"产品名称"_s, &P::productName)
        .bind(u"领料人"_s, &P::drawer)
        .bind(u"备注"_s, &P::remark);

    // The box starts checked and clearHeader checks it again. It is visible only in Entry mode,
    // but gather reads it in both modes.
    m_issue = new QCheckBox(u"同时出库"_s, this);
    m_issue->setObjectName(u"同时出库"_s);
    m_issue->setChecked(true);
    m_issue->setVisible(mode == Mode::Entry);
    auto* options = new QHBoxLayout;
    options->addWidget(m_issue);
    options->addStretch();
    // The options row is placed in the body directly above the detail grid.
    body()->insertLayout(body()->indexOf(detail()), options);

    using L = RequisitionLine;
    // In Show mode no column is editable; in Entry mode only 领料数量 and 备注 are.
    const bool entry = mode == Mode::Entry;
    m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material)
        .add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
        .add(GridColumn::number(u"需要数量"_s, {}, kQty), &L::need)
        .add(GridColumn::number(u"领料数量"_s, {}, kQty, true).setEditable(entry), &L::quantity)
        .add(GridColumn::number(u"已领数量"_s, {}, kQty), &L::drawn)
        .add(GridColumn::number(u"库存数量"_s, {}, kQty), &L::stock)
        .add(GridColumn::text(u"备注"_s, {}, 140).setEditable(entry), &L::remark)
        .add(GridColumn::number(u"单价"_s, {}, u"0.000000"_s).setVisible(false), &L::price)
        .computed(GridColumn::number(u"金额"_s, {}, u"0.00"_s, true).setVisible(false),
                  [](const L& l) { return l.amount(); })
        .add(GridColumn::text(u"仓库编号"_s).setVisible(false), &L::warehouse);
    m_lines.bind(this);
    // Price, amount and warehouse stay in each line and are only hidden from view.
    for (const QString& c : {u"单价"_s, u"金额"_s, u"仓库编号"_s}) m_lines.setColumnHidden(c, true);
    // Display mode also hides the drawn and stock quantities.
    if (!entry)
        for (const QString& c : {u"已领数量"_s, u"库存数量"_s}) m_lines.setColumnHidden(c, true);
    detail()->setEnterMovesAcrossColumns(true);
    // A line drawing more than the stock holds: red, with black text.
    if (entry) {
        // Both values pass through roundQty before the comparison, so a line with stock 2 and
        // quantity 3 is marked while equal amounts are not.
        const auto shortOf = [](const RowModel& m, int r) {
            return roundQty(m.value(r, u"库存数量"_s).toDouble()) < roundQty(m.value(r, u"领料数量"_s).toDouble());
        };
        // An invalid QColor leaves the row in its default colours.
        detail()->model()->setRowColour(
            [shortOf](const RowModel& m, int r) { return shortOf(m, r) ? QColor(Qt::red) : QColor(); });
        detail()->model()->setRowTextColour(
            [shortOf](const RowModel& m, int r) { return shortOf(m, r) ? QColor(Qt::black) : QColor(); });
    }
    // A material comes once; the picker stays open for the next.
    m_lines.setPicker(this, kMaterialPicker, [this](const L& picked) -> ResultOf<L> {
        return m_service.materialLine(gather(), picked.material);
    });

    // Both pickers act only while a new plan is being entered; in display mode, or after a save, a
    // pick does nothing.
    m_header->onPick(u"领料部门"_s, [this] {
        if (isNew()) openPicker(kDepartmentPicker, kPickerTag, into(departmentEdit(), u"部门编号"_s, u"部门名称"_s));
    });
    m_header->onPick(u"领料人"_s, [this] {
        if (isNew())
            openPicker(kEmployeePicker, kPickerTag, [this](const RowModel& rows, int r) {
                m_header->setText(u"领料人"_s, rows.value(r, u"员工姓名"_s).toString());
                return Result::ok();
            });
    });

    if (entry) {
        // Entry mode gets its own messages and the 批量 and 删除一行 buttons; display mode only prints
        // and exits.
        texts().saveWithoutNew = u"本单据已经保存过!"_s;
        texts().saved = RequisitionPlanService::savedMessage();
        addButton(u"批量"_s, [this] { fillForUnits(); });
        addButton(u"删除一行"_s, [this] { onDeleteLine(); });
        addStandardButtons({u"保存"_s, u"打印"_s, u"退出"_s});
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    // The header is cleared last, so the issue box starts checked in both modes.
    clearHeader();
}

LookupEdit* RequisitionPlanWindow::departmentEdit() const { return m_header->lookup(u"领料部门"_s); }

QWidget* RequisitionPlanWindow::firstInput() const { return departmentEdit(); }

// The number shown while the plan is entered ("PP"); the save draws its own.
QString RequisitionPlanWindow::previewNumber() {
    // Display mode shows no preview number.
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void RequisitionPlanWindow::clearHeader() {
    m_header->clear();
    m_issue->setChecked(true);
}

RequisitionPlan RequisitionPlanWindow::gather() const {
    // Starting from m_plan keeps the fields the service loaded that the header does not edit. The
    // header read then overwrites the bound fields.
    RequisitionPlan p = m_plan;
    m_header->read(p);
    p.date = dateEdit()->date();
    p.issueAtOnce = m_issue->isChecked();
    p.lines = m_lines.lines();
    return p;
}

void RequisitionPlanWindow::show(const RequisitionPlan& p) {
    // m_plan is set first so that a later gather starts from this plan.
    m_plan = p;
    dateEdit()->setDate(p.date);
    m_header->write(p);
    m_issue->setChecked(p.issueAtOnce);
    m_lines.setLines(p.lines);
}

bool RequisitionPlanWindow::openOrder(const QString& order, std::function<void(const QString&)> saved) {
    const ResultOf<RequisitionPlan> p = m_service.open(order);
    // A refused order returns false before the window changes; the caller then closes the window.
    if (!accept(p.status())) return false;
    // An unsaved new plan is cancelled first, so the order's plan takes its place.
    if (isNew()) onCancel();
    onNew();
    show(p.value());
    // The callback is replaced on every openOrder; afterSave calls only the latest one.
    m_saved = std::move(saved);
    return true;
}

bool RequisitionPlanWindow::showPlan(const QString& number) {
    const std::optional<RequisitionPlan> p = m_service.load(number);
    // A plan that is no longer stored gives a message and false, and the caller closes the window.
    if (!p) {
        ctx().prompts().message(u"该领料计划已不存在, 请重新查询!"_s);
        return false;
    }
    // A pending new plan is cancelled before the stored one is shown.
    if (isNew()) onCancel();
    setNumber(p->number);
    show(*p);
    return true;
}

// "批量": the lines for a number of finished units of the order's product.
// A text that is not a number is asked for once more; a second one ends the
// action with the plan as it was.
void RequisitionPlanWindow::fillForUnits() {
    // 批量 does nothing unless a new plan is being entered.
    if (!isNew()) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QString> units =
            ctx().prompts().input(u"成品数量录入框"_s, u"请输入成品数量："_s);
        // A cancelled input ends the action without a message.
        if (!units) return;
        // Each attempt gathers the current plan. On success only the remark and the lines are
        // taken back from it.
        RequisitionPlan p = gather();
        const Result r = m_service.fillForUnits(p, *units);
        if (r) {
            m_header->setText(u"备注"_s, p.remark);
            m_lines.setLines(p.lines);
            return;
        }
        // Only the first attempt, refused with the not-a-number message, asks again. Any other
        // refusal, or a second bad entry, is shown and ends the action.
        const bool again = attempt == 0 && r.message() == RequisitionPlanService::notNumberMessage();
        accept(r);
        if (!again) return;
    }
}

// The service either stores the plan and returns its number, or returns the refusal.
ResultOf<QString> RequisitionPlanWindow::saveDocument() { return m_service.save(gather()); }

void RequisitionPlanWindow::afterSave() {
    // The callback receives the number the save produced. With no callback set, nothing happens.
    if (m_saved) m_saved(documentNo());
}

void RequisitionPlanWindow::print() {
    // An unsaved plan, or one without a number, is not printed.
    if (isNew() || documentNo().isEmpty()) {
        ctx().prompts().message(u"请先保存本单据再按打印!"_s);
        return;
    }
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

// ---------------------------------------------------------------- the query

RequisitionFindWindow::RequisitionFindWindow(AppContext& ctx, QWidget* parent)
    : QueryWindow(ctx, parent), m_service(ctx) {
    criteriaArea()->setTitle(u"查询条件"_s);
    // The default range runs from three days before today to today.
    m_criteria = new CriteriaBar(
        this, {RequisitionPlanService::criteriaColumns(), 0, ctx.today().addDays(-3), ctx.today()});
    result()->setColumns({GridColumn::text(u"计划编号"_s, {}, 130), GridColumn::date(u"日期"_s),
                          GridColumn::text(u"订单编号"_s, {}, 100), GridColumn::text(u"生产单号"_s, {}, 120),
                          GridColumn::text(u"出库单号"_s, {}, 130), GridColumn::text(u"物料描述"_s, {}, 160),
                          GridColumn::text(u"单位"_s, {}, 50), GridColumn::number(u"领料数量"_s, {}, kQty, true),
                          GridColumn::text(u"备注（材料批号）"_s, {}, 140), GridColumn::flag(u"完成标志"_s)});
    result()->setShowFooter(true);
    result()->setFooterLabel(u"合 计"_s);
    // The standard buttons are added in two calls so that 查看 and 导出 sit between 查询 and 退出.
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showSelected(); });
    addButton(u"导出"_s, [this] { exportList(); });
    addStandardButtons({u"退出"_s});
    // Activating a row presses 查看, so it goes through showSelected.
    connect(result(), &DataGrid::rowActivated, this, [this] { press(u"查看"_s); });
    installEnterNavigation();
}

void RequisitionFindWindow::runQuery() {
    const DataSet rows =
        m_service.find({m_criteria->column(), m_criteria->text(), m_criteria->from(), m_criteria->to()});
    result()->model()->setRows(rows.rows, rows.columns);
}

void RequisitionFindWindow::showSelected() {
    const RowModel* m = result()->model();
    // An empty result shows the message instead of opening a window.
    if (m->rowCount() == 0) {
        ctx().prompts().message(kNothingToShow);
        return;
    }
    // With no current row (-1), the first row is used.
    const int row = std::max(0, result()->currentRow());
    const QString no = m->value(row, u"计划编号"_s).toString();
    if (!host()) return;
    // A window that cannot show the plan is closed again.
    if (FunctionWindow* w = host()->openWindow(kShowWindow, functionName()); w && !w->showDocument(no))
        w->closeWindow();
}

void RequisitionFindWindow::exportList() {
    exportGrid(*this, *result(),
               criteriaHeadings(u"(生产领料明细表)"_s, m_criteria->column(), m_criteria->text(), m_criteria->from(),
                                m_criteria->to()),
               u"生产领料明细表!"_s, u"请先进行查询，再导出Excel电子表格。"_s);
}

} // namespace tarvik
