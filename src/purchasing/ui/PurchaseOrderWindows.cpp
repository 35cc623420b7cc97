/*
 * Builds the purchase order screens on top of PurchaseOrderService. PurchaseOrderWindow is one
 * order in three modes: entry, edit and show. It binds a header to a PurchaseOrder and a line grid
 * to PurchaseLine, and turns the inputs back into an order through gather() when saving.
 * PurchaseOrderListWindow queries the service in its own mode and opens the child windows through
 * the host, handing them the chosen number with openOrder. It connects each child's orderSaved or
 * decided signal to refresh, so a save or decision re-runs the query. PurchaseApprovalWindow shows
 * an order read-only and sends the decision and remark to the service.
 */
#include "purchasing/ui/PurchaseOrderWindows.h"

#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kProviderPicker = u"Pub_ListProviderForm"_s;
const QString kTable = u"Pur_采购单主表"_s;

// Shared by showSelected and approveSelected when the result list has no rows.
QString emptyListMessage() { return u"没有可供选择的记录，请先查询出可选择记录再进行选择查看！"_s; }

// The lines of an order; the modification and display windows also show
// what arrived and what went back. A picked material brings its unit and
// its reference price.
void bindLines(LineBinding<PurchaseLine>& b, bool withArrived) {
    using L = PurchaseLine;
    // Each add pairs a grid column with a PurchaseLine member, and the optional third name is the
    // picked column it is filled from. The amount column is computed, not stored, so it follows
    // every edit of quantity or price through lineAmount.
    b.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material, u"物料编号"_s)
        .add(GridColumn::text(u"物料描述"_s, {}, 160), &L::description, u"物料描述"_s)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size, u"规格"_s)
        .add(GridColumn::text(u"采购单位"_s, u"单位"_s, 50), &L::unit, u"单位"_s)
        .add(GridColumn::number(u"采购数量"_s, {}, u"0.000"_s).setEditable(), &L::quantity)
        .add(GridColumn::number(u"单价"_s, {}, u"0.00####"_s).setEditable(), &L::price, u"参考销价"_s)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true),
                  [](const L& l) { return PurchaseOrderService::lineAmount(l.quantity, l.price); })
        .add(GridColumn::text(u"备注"_s, {}, 120).setEditable(), &L::remark);
    // Arrived and returned quantities are appended only when withArrived is set. The order window
    // passes true in edit and show modes; the approval window always passes false.
    if (withArrived)
        b.add(GridColumn::number(u"已到数量"_s, {}, u"0.000"_s), &L::arrived)
            .add(GridColumn::number(u"已退数量"_s, {}, u"0.000"_s), &L::returned);
}

// The header fields every order window shows, bound to the order.
void bindHeader(DocumentHeader<PurchaseOrder>& h) {
    using O = PurchaseOrder;
    // The supplier field holds two values: the name as its shown text and the supplier code as its
    // key.
    h.bind(u"供应商名称"_s, &O::providerName).bindCode(u"供应商名称"_s, &O::provider)
        .bind(u"到货日期"_s, &O::arrivalDate)
        .bind(u"发票类型"_s, &O::invoiceType)
        .bind(u"结算方式"_s, &O::settlement)
        .bind(u"订金金额"_s, &O::deposit)
        .bind(u"采购人员"_s, &O::buyer)
        .bind(u"备注"_s, &O::remark);
}

} // namespace

// ------------------------------------------------------------------ one order

PurchaseOrderWindow::PurchaseOrderWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    // 采购人员 is a text field over kTable's 创建人 column. The approval remark row is inserted below the
    // header in show mode only.
    m_header = new DocumentHeader<PurchaseOrder>(this, headerArea(),
                              {HeaderField::lookup(u"供应商名称"_s).spans(2), HeaderField::date(u"到货日期"_s, 3),
                               HeaderField::text(u"发票类型"_s, kTable),
                               HeaderField::combo(u"结算方式"_s, PurchaseOrderService::settlements()),
                               HeaderField::number(u"订金金额"_s), HeaderField::text(u"采购人员"_s, kTable, u"创建人"_s),
                               HeaderField::memo(u"备  注"_s, kTable).spans(3)});
    bindHeader(*m_header);
    // Entry shows no arrived or returned columns because a new order has nothing received yet.
    bindLines(m_lines, mode != Mode::Entry);
    m_lines.bind(this);
    // checkNewLine judges the picked material against the lines already in the grid. A failing
    // Result is returned in place of the line.
    m_lines.setPicker(this, kMaterialPicker, [this](PurchaseLine l) -> ResultOf<PurchaseLine> {
        if (Result r = PurchaseOrderService::checkNewLine(m_lines.lines(), l.material); !r) return r;
        // The modification window takes no price from the material.
        if (m_mode != Mode::Entry || l.price < 0) l.price = 0;
        return l;
    });

    // The two widgets exist only in show mode and stay nullptr otherwise, which is why fill tests
    // them before use.
    if (mode == Mode::Show) {
        m_approvalRemark = new QLineEdit(this);
        m_approvalRemark->setObjectName(u"审批意见"_s);
        m_approvalRemark->setReadOnly(true);
        // Disabled because the approval is shown here, not decided; decisions go through
        // PurchaseApprovalWindow.
        m_approved = new QCheckBox(u"同意采购"_s, this);
        m_approved->setEnabled(false);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(u"审批意见"_s, this));
        row->addWidget(m_approvalRemark, 1);
        row->addWidget(m_approved);
        // Inserted at position 2 of the body layout rather than appended, so the row sits among
        // the upper parts of the window instead of below them.
        body()->insertLayout(2, row);
    }

    // The supplier can be picked only while a new document is open. into() writes the picked 供应商编号
    // as the key and 供应商名称 as the text of the lookup.
    m_header->onPick(u"供应商名称"_s, [this] {
        if (isNew()) openPicker(kProviderPicker, functionName(), into(providerEdit(), u"供应商编号"_s, u"供应商名称"_s));
    });
    m_header->onPick(u"采购人员"_s, [this] {
        if (!isNew()) return;
        // The employee picker is tagged with the entry or modification function name, depending on
        // the mode.
        openPicker(u"Pub_ListEmployeeInfoForm"_s, m_mode == Mode::Entry ? u"采购单录入"_s : u"采购单修改"_s,
                   [this](const RowModel& rows, int r) {
                       m_header->setText(u"采购人员"_s, rows.value(r, u"员工姓名"_s).toString());
                       return Result::ok();
                   });
    });
    // The deposit is checked each time its editor finishes editing, not only at save.
    connect(depositEdit(), &QLineEdit::editingFinished, this, [this] { checkDepositOnLeave(); });

    switch (mode) {
    case Mode::Entry:
        texts().newWhileNew = u"您已经新建一项新的单据，但还没有保存，若不想保存请按“重做”后再按新建！"_s;
        texts().saved = PurchaseOrderService::savedMessage();
        addStandardButtons({u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s});
        addButton(u"重做"_s, [this] { onCancel(); });
        addStandardButtons({u"退出"_s});
        break;
    case Mode::Edit:
        texts().saved = PurchaseOrderService::modifiedMessage();
        addStandardButtons({u"删除"_s, u"保存"_s, u"打印"_s, u"退出"_s});
        break;
    case Mode::Show:
        addStandardButtons({u"打印"_s, u"退出"_s});
        break;
    }
    installEnterNavigation();
    // Clears the header and fills 采购人员 with the current operator's name.
    clearHeader();
}

LookupEdit* PurchaseOrderWindow::providerEdit() const { return m_header->lookup(u"供应商名称"_s); }
QLineEdit* PurchaseOrderWindow::depositEdit() const { return m_header->lineEdit(u"订金金额"_s); }

// Entry asks the service for a number based on today's date. The other modes show the loaded
// order's number, or nothing when none is loaded.
QString PurchaseOrderWindow::previewNumber() {
    if (m_mode != Mode::Entry) return m_loaded ? m_loaded->number : QString();
    return m_service.previewNumber(ctx().today());
}

void PurchaseOrderWindow::clearHeader() {
    m_header->clear();
    m_header->setText(u"采购人员"_s, ctx().operatorName());
}

void PurchaseOrderWindow::fill(const PurchaseOrder& o) {
    setNumber(o.number);
    dateEdit()->setDate(o.date);
    m_header->write(o);
    if (m_approvalRemark) m_approvalRemark->setText(o.approvalRemark);
    if (m_approved) m_approved->setChecked(o.approved);
    m_lines.setLines(o.lines);
}

// In edit mode a "new" document starts from the loaded order rather than from empty inputs; entry
// keeps the cleared header.
void PurchaseOrderWindow::beginNew() {
    if (m_mode == Mode::Edit && m_loaded) fill(*m_loaded);
}

// Loads the order into m_loaded and reports a vanished order instead of showing stale data.
bool PurchaseOrderWindow::openOrder(const QString& number) {
    m_loaded = m_service.load(number);
    if (!m_loaded) {
        ctx().prompts().message(u"该采购单已不存在, 请重新查询!"_s);
        return false;
    }
    if (m_mode == Mode::Edit) {
        // A document already open in the edit window is cancelled first, so onNew is never called
        // while one is new and the fresh start uses the just-loaded order.
        if (isNew()) onCancel();
        onNew(); // opens the order for editing: previewNumber and beginNew show it
    } else {
        fill(*m_loaded);
    }
    return true;
}

// Runs only while a document is new. The deposit is judged against the total of the lines as
// gathered now. On refusal the message is shown, the deposit is reset to 0 and the focus returns
// to it.
void PurchaseOrderWindow::checkDepositOnLeave() {
    if (!isNew()) return;
    const Result r = PurchaseOrderService::checkDeposit(m_header->number(u"订金金额"_s), gather().total());
    if (r) return;
    ctx().prompts().message(r.message());
    m_header->setNumber(u"订金金额"_s, 0);
    depositEdit()->setFocus();
}

PurchaseOrder PurchaseOrderWindow::gather() const {
    PurchaseOrder o;
    // Entry has no m_loaded, so the number stays empty for create to assign. Edit keeps the stored
    // number so modify updates that order.
    if (m_loaded) o.number = m_loaded->number;
    o.date = dateEdit()->date();
    m_header->read(o);
    o.lines = m_lines.lines();
    return o;
}

ResultOf<QString> PurchaseOrderWindow::saveDocument() {
    const PurchaseOrder o = gather();
    // Entry returns create's result, which carries the new number. Edit returns the gathered
    // number only after modify succeeds.
    if (m_mode == Mode::Entry) return m_service.create(o);
    if (Result r = m_service.modify(o); !r) return r;
    return o.number;
}

void PurchaseOrderWindow::afterSave() {
    if (m_mode == Mode::Edit) {
        // Edit mode reloads and refills the window so it shows what was stored. orderSaved then
        // lets a connected list re-query.
        m_loaded = m_service.load(documentNo());
        if (m_loaded) fill(*m_loaded);
    }
    emit orderSaved(documentNo());
}

void PurchaseOrderWindow::print() {
    // Printing reads the stored order, so an unsaved or unnumbered document is refused with a
    // message.
    if (isNew() || documentNo().isEmpty()) {
        ctx().prompts().message(u"请先保存采购单, 再进行打印!"_s);
        return;
    }
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

QWidget* PurchaseOrderWindow::firstInput() const { return providerEdit(); }

// ------------------------------------------------------------------ the lists

PurchaseOrderListWindow::PurchaseOrderListWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : QueryWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    CriteriaSetup criteria{PurchaseOrderService::criteriaColumns(), 2};
    // Approval replaces the whole setup with its own columns.
    if (mode == Mode::Approval) criteria = {PurchaseOrderService::approvalCriteriaColumns(), 0};
    if (mode == Mode::Find) {
        // Find starts with a range from one month back to today, and with the two filters 未完成采购单
        // and 未入库采购单.
        criteria.from = ctx.today().addMonths(-1);
        criteria.to = ctx.today();
        criteria.checks = {u"未完成采购单"_s, u"未入库采购单"_s};
    }
    m_criteria = new CriteriaBar(this, criteria);

    QList<GridColumn> cols{GridColumn::text(u"采购单号"_s, {}, 120), GridColumn::date(u"日期"_s)};
    switch (mode) {
    case Mode::Edit:
        cols << GridColumn::date(u"到货日期"_s) << GridColumn::text(u"供应商名称"_s, {}, 160)
             << GridColumn::text(u"结算方式"_s, {}, 60) << GridColumn::flag(u"审批标志"_s) << GridColumn::flag(u"通过标志"_s)
             << GridColumn::text(u"审批意见"_s, {}, 140) << GridColumn::flag(u"入库标志"_s);
        addStandardButtons({u"查询"_s});
        addButton(u"修改"_s, [this] { modifySelected(); });
        addButton(u"删除"_s, [this] { deleteSelected(); });
        addButton(u"强制完成"_s, [this] { completeSelected(); });
        addStandardButtons({u"导出"_s, u"退出"_s});
        // Activating a row acts as pressing the mode's main button: 修改, 查看 or 审批.
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"修改"_s); });
        break;
    case Mode::Find:
        cols << GridColumn::text(u"供应商名称"_s, {}, 160) << GridColumn::date(u"到货日期"_s)
             << GridColumn::text(u"发票类型"_s) << GridColumn::flag(u"审批标志"_s) << GridColumn::flag(u"通过标志"_s)
             << GridColumn::flag(u"入库标志"_s) << GridColumn::flag(u"完成标志"_s) << GridColumn::text(u"备注"_s, {}, 160);
        addStandardButtons({u"查询"_s});
        addButton(u"查看"_s, [this] { showSelected(); });
        addStandardButtons({u"导出"_s, u"退出"_s});
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"查看"_s); });
        break;
    case Mode::Approval:
        cols << GridColumn::text(u"供应商名称"_s, {}, 160) << GridColumn::date(u"到货日期"_s)
             << GridColumn::text(u"发票类型"_s) << GridColumn::number(u"订金金额"_s, {}, u"0.00"_s)
             << GridColumn::text(u"结算方式"_s, {}, 60);
        addStandardButtons({u"查询"_s});
        addButton(u"审批"_s, [this] { approveSelected(); });
        addStandardButtons({u"退出"_s});
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"审批"_s); });
        break;
    }
    result()->setColumns(cols);
}

void PurchaseOrderListWindow::runQuery() {
    PurchaseOrderFilter f;
    // Column and text apply in every mode. Only Find adds the date range and the two check
    // filters.
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    PurchaseOrderRows rows;
    switch (m_mode) {
    case Mode::Edit:
        rows = m_service.editList(f);
        break;
    case Mode::Find:
        f.from = m_criteria->from();
        f.to = m_criteria->to();
        f.openOnly = m_criteria->checked(u"未完成采购单"_s);
        f.notReceivedOnly = m_criteria->checked(u"未入库采购单"_s);
        rows = m_service.findList(f);
        break;
    case Mode::Approval:
        rows = m_service.approvalList(f);
        break;
    }
    result()->model()->setRows(rows.rows, rows.columns);
}

void PurchaseOrderListWindow::refresh() {
    guarded([this] { onQuery(); });
}

// Returns empty when the list has no rows. With no current row it falls back to the first row.
QString PurchaseOrderListWindow::currentNumber() const {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) return {};
    int row = result()->currentRow();
    if (row < 0) row = 0;
    return m->value(row, u"采购单号"_s).toString();
}

FunctionWindow* PurchaseOrderListWindow::openChild(const QString& kind) {
    return host() ? host()->openWindow(kind, functionName()) : nullptr;
}

void PurchaseOrderListWindow::modifySelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有记录可供选择，请先查询出可选择的记录！"_s);
        return;
    }
    // The service may refuse the change before any window opens; accept decides whether to go on.
    if (!accept(m_service.checkModifiable(no))) return;
    if (auto* w = qobject_cast<PurchaseOrderWindow*>(openChild(u"Pur_EditPurchasNoteForm"_s))) {
        // UniqueConnection keeps a reused child window from being connected twice, so one save
        // triggers one refresh.
        connect(w, &PurchaseOrderWindow::orderSaved, this, &PurchaseOrderListWindow::refresh, Qt::UniqueConnection);
        w->openOrder(no);
    }
}

void PurchaseOrderListWindow::deleteSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以删除的采购单, 请查询清楚!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要删除选中的采购单吗？"_s, u"系统提示"_s)) return;
    // The list is re-queried only when the removal succeeded.
    if (accept(m_service.remove(no))) runQuery();
}

void PurchaseOrderListWindow::completeSelected() {
    // Forced completion needs the same permission as the 删除 button.
    if (!gate(u"删除"_s)) return;
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以强制完成的采购单, 请查询清楚!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要强制完成选中的采购单吗？"_s, u"系统提示"_s)) return;
    if (accept(m_service.forceComplete(no))) runQuery();
}

void PurchaseOrderListWindow::showSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(emptyListMessage());
        return;
    }
    if (auto* w = qobject_cast<PurchaseOrderWindow*>(openChild(u"Pur_ShowPurchasNoteForm"_s))) w->openOrder(no);
}

void PurchaseOrderListWindow::approveSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(emptyListMessage());
        return;
    }
    if (auto* w = qobject_cast<PurchaseApprovalWindow*>(openChild(u"Pur_CheckPurchasNoteForm"_s))) {
        connect(w, &PurchaseApprovalWindow::decided, this, &PurchaseOrderListWindow::refresh, Qt::UniqueConnection);
        w->openOrder(no);
    }
}

// ------------------------------------------------------------------ approval

PurchaseApprovalWindow::PurchaseApprovalWindow(AppContext& ctx, QWidget* parent)
    : DataWindow(ctx, parent), m_service(ctx) {
    auto* box = new QGroupBox(this);
    QList<HeaderField> fields;
    // All nine fields are read-only. The number and date are bound here, beyond the fields that
    // bindHeader covers.
    for (const QString& label : {u"采购单号"_s, u"单据日期"_s, u"到货日期"_s, u"供应商名称"_s, u"发票类型"_s,
                                 u"结算方式"_s, u"订金金额"_s, u"采购人员"_s, u"备  注"_s})
        fields << HeaderField::readOnly(label);
    m_header = new DocumentHeader<PurchaseOrder>(this, box, fields);
    bindHeader(*m_header);
    m_header->bind(u"采购单号"_s, &PurchaseOrder::number).bind(u"单据日期"_s, &PurchaseOrder::date);
    body()->addWidget(box);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"SubTable"_s);
    bindLines(m_lines, false);
    m_lines.bind(this, m_grid);
    // The grid is read-only, so the lines cannot be edited while deciding.
    m_grid->model()->setReadOnly(true);
    body()->addWidget(m_grid, 1);
    auto* decision = new QHBoxLayout;
    m_approve = new QCheckBox(u"同意采购"_s, this);
    // Agreement is preselected and can be unticked to refuse.
    m_approve->setChecked(true);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"审批意见"_s);
    decision->addWidget(m_approve);
    decision->addWidget(new QLabel(u"审批意见"_s, this));
    decision->addWidget(m_remark, 1);
    body()->addLayout(decision);
    registerField(u"审批意见"_s, m_remark);
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
}

// m_number is set only after a successful load, so save does nothing for an order that failed to
// open.
bool PurchaseApprovalWindow::openOrder(const QString& number) {
    const std::optional<PurchaseOrder> o = m_service.load(number);
    if (!o) {
        ctx().prompts().message(u"该采购单已不存在, 请重新查询!"_s);
        return false;
    }
    m_number = number;
    m_header->write(*o);
    m_remark->setText(o->approvalRemark);
    m_lines.setLines(o->lines);
    return true;
}

void PurchaseApprovalWindow::save() {
    if (m_number.isEmpty()) return;
    // The remark goes to decide as typed. A refusal keeps the window open; success reports,
    // signals the list and closes.
    if (!accept(m_service.decide(m_number, m_approve->isChecked(), m_remark->text()))) return;
    ctx().prompts().message(PurchaseOrderService::decidedMessage());
    emit decided(m_number);
    closeWindow();
}

} // namespace tarvik
