/*
 * Builds the purchase return screens on PurchaseReturnService. PurchaseReturnWindow enters a
 * return or displays a stored one. Its lines come only from a returnable purchase order:
 * pickProvider sets the supplier, pickOrder opens ReturnableOrderPicker limited to that supplier,
 * and takeOrder fills the header and lines from fromOrder. Every edited row is recomputed, and a
 * changed return quantity is checked against its order line; saving sends gather() to create.
 * PurchaseReturnListWindow finds returns or lists those awaiting approval, and opens the display
 * or PurchaseReturnApprovalWindow through the host. The approval window's decided signal refreshes
 * the list.
 */
#include "purchasing/ui/PurchaseReturnWindows.h"

#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kProviderPicker = u"Pub_ListProviderForm"_s;
const QString kOrderPicker = u"Pub_ListReturnablePurchasForm"_s;
const QString kApprovalWindow = u"Pur_CheckPurchasExitNoteForm"_s;
const QString kShowWindow = u"Pur_ShowPurchasExitNoteForm"_s;
const QString kTable = u"Pur_购退单主表"_s;
// One name serves both the editable column and the recalc test that triggers the quantity check.
const QString kQuantity = u"购退数量"_s;

QString emptyListMessage() { return u"没有可供选择的记录，请先查询出可选择记录再进行选择查看！"_s; }
QString goneMessage() { return u"该购退单已不存在, 请重新查询!"_s; }

// The lines as every return window shows them: what the order line received
// and what goes back; the material, units, rate and what returns already
// hold are kept unseen, so a line keeps its limit while it is edited.
void bindLines(LineBinding<PurchaseReturnLine>& b, bool editable) {
    using L = PurchaseReturnLine;
    // Only the return quantity and the remark are editable, and only when editable is true. The
    // amount and the stored quantity are computed from the line on every rebuild.
    b.add(GridColumn::text(u"物料编号"_s).setVisible(false), &L::material)
        .add(GridColumn::text(u"物料描述"_s, {}, 160), &L::description)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"采购单位"_s, u"单位"_s, 50), &L::unit)
        .add(GridColumn::number(u"采购数量"_s, {}, u"##0.000"_s), &L::received)
        .add(GridColumn::number(kQuantity, {}, u"##0.000"_s).setEditable(editable), &L::quantity)
        .add(GridColumn::number(u"采购单价"_s, {}, u"0.00####"_s), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true), [](const L& l) { return l.amount(); })
        .add(GridColumn::text(u"备注"_s, {}, 140).setEditable(editable), &L::remark)
        .add(GridColumn::text(u"库存单位"_s).setVisible(false), &L::stockUnit)
        .add(GridColumn::number(u"对换率"_s).setVisible(false), &L::rate)
        .add(GridColumn::number(u"已退数量"_s).setVisible(false), &L::returned)
        .add(GridColumn::number(u"待出数量"_s).setVisible(false), &L::pending)
        .computed(GridColumn::number(u"存贮数量"_s).setVisible(false), [](const L& l) { return l.stored(); });
}

// The header of a return, bound to its members; 采购单号 shows the order
// number as its text and holds it as its key.
void bindHeader(DocumentHeader<PurchaseReturn>& h) {
    using R = PurchaseReturn;
    h.bind(u"供应商名称"_s, &R::providerName).bindCode(u"供应商名称"_s, &R::provider)
        .bind(u"采购单号"_s, &R::order).bindCode(u"采购单号"_s, &R::order)
        .bind(u"退货原因"_s, &R::reason)
        .bind(u"支付方式"_s, &R::settlement)
        .bind(u"处理方式"_s, &R::handling);
}

// The display also knows the exchange, which no entry chooses.
QStringList shownHandlings() { return PurchaseReturnService::handlings() << u"换货"_s; }

} // namespace

// ----------------------------------------------------------------- the return

PurchaseReturnWindow::PurchaseReturnWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    const bool entry = mode == Mode::Entry;
    // The display offers shownHandlings, so a stored exchange still has an entry in its combo.
    QList<HeaderField> fields{HeaderField::lookup(u"供应商名称"_s).spans(2), HeaderField::lookup(u"采购单号"_s),
                              HeaderField::text(u"退货原因"_s, kTable, u"购退原因"_s).spans(2),
                              HeaderField::combo(u"支付方式"_s, PurchaseReturnService::settlements()),
                              HeaderField::combo(u"处理方式"_s,
                                                 entry ? PurchaseReturnService::handlings() : shownHandlings())};
    // Outside entry, the creator, approver and remark are added read-only and bound below.
    if (!entry)
        fields << HeaderField::readOnly(u"创建人"_s) << HeaderField::readOnly(u"审批人"_s)
               << HeaderField::readOnly(u"审批意见"_s);
    m_header = new DocumentHeader<PurchaseReturn>(this, headerArea(), fields);
    bindHeader(*m_header);
    // A refusal names the stored column; the field shows under its caption.
    registerField(u"购退原因"_s, m_header->widget(u"退货原因"_s));
    // 支付方式 is the caption for the stored 结算方式 column.
    registerField(u"结算方式"_s, m_header->widget(u"支付方式"_s));
    if (!entry)
        m_header->bind(u"创建人"_s, &PurchaseReturn::creator)
            .bind(u"审批人"_s, &PurchaseReturn::approver)
            .bind(u"审批意见"_s, &PurchaseReturn::approvalRemark);

    bindLines(m_lines, entry);
    m_lines.bind(this);
    // The detail grid shows a totals footer under this label.
    detail()->setFooterLabel(u"合    计"_s);
    // A changed quantity is checked against what its order line may still return.
    detail()->model()->setRecalc([this](RowModel& rows, int row, const QString& changed) {
        // Only an edit of the return quantity is checked. Every edit then rebuilds the line from
        // the row and writes back all columns, so computed amount and stored quantity follow. The
        // loop assumes row(l) gives one value per column, in column order.
        if (changed == kQuantity) checkQuantity(rows, row);
        const PurchaseReturnLine l = m_lines.line(rows, row);
        const QVariantList values = m_lines.row(l);
        const QList<GridColumn> columns = m_lines.columns();
        for (int i = 0; i < columns.size(); ++i) rows.setValue(row, columns[i].name, values[i]);
    });
    // Lines come only with the order.
    setLineAdder([this] { pickOrder(); });
    // The order lookup goes through pickOrder, the same path as adding a line.
    m_header->onPick(u"供应商名称"_s, [this] { pickProvider(); });
    m_header->onPick(u"采购单号"_s, [this] { pickOrder(); });

    // Only entry gets editing buttons; the display can only print and exit.
    if (entry) {
        texts().newWhileNew = u"您已经新建一项新的单据，但还没有保存，若不想保存请按“重做”后再按新建！"_s;
        texts().saveWithoutNew = u"您没有新建购退单，无需进行保存操作！"_s;
        texts().saved = PurchaseReturnService::savedMessage();
        addStandardButtons({u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s});
        addButton(u"重做"_s, [this] { onCancel(); });
        addStandardButtons({u"退出"_s});
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    clearHeader();
}

LookupEdit* PurchaseReturnWindow::providerEdit() const { return m_header->lookup(u"供应商名称"_s); }
LookupEdit* PurchaseReturnWindow::orderEdit() const { return m_header->lookup(u"采购单号"_s); }
QWidget* PurchaseReturnWindow::firstInput() const { return providerEdit(); }

// Only entry previews a number; the display gets its number from fill.
QString PurchaseReturnWindow::previewNumber() {
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void PurchaseReturnWindow::clearHeader() { m_header->clear(); }

// On refusal the quantity becomes 0. The recalc then recomputes the amount from that zero.
void PurchaseReturnWindow::checkQuantity(RowModel& rows, int row) {
    const Result r = PurchaseReturnService::checkQuantity(m_lines.line(rows, row));
    if (r) return;
    rows.setValue(row, kQuantity, 0.0);
    // Said once the grid's editor has closed.
    QTimer::singleShot(0, this, [this, text = r.message()] { ctx().prompts().message(text); });
}

void PurchaseReturnWindow::pickProvider() {
    // The supplier can change only while a new return is open.
    if (!isNew()) return;
    openPicker(kProviderPicker, functionName(), [this](const RowModel& rows, int row) {
        const QString code = pickedValue(rows, row, u"供应商编号"_s).toString();
        // Another supplier's order goes with its lines.
        if (code != providerEdit()->idStr() && !orderEdit()->idStr().isEmpty()) {
            // Re-picking the same supplier keeps the chosen order and its lines. Nothing is
            // cleared while no order is chosen.
            orderEdit()->empty();
            detail()->model()->setRows({});
        }
        m_header->setLookup(u"供应商名称"_s, code, pickedValue(rows, row, u"供应商名称"_s).toString());
        return Result::ok();
    });
}

void PurchaseReturnWindow::pickOrder() {
    // Without a new document or a host nothing opens.
    if (!isNew() || !host()) return;
    // The picker lists the orders of the supplier chosen now.
    if (auto* picker = qobject_cast<ReturnableOrderPicker*>(host()->openWindow(kOrderPicker, functionName())))
        picker->setProvider(providerEdit()->idStr());
    // The picked order number goes through takeOrder, whose Result is handed back to the picker.
    openPicker(kOrderPicker, functionName(), [this](const RowModel& rows, int row) {
        return takeOrder(pickedValue(rows, row, u"采购单号"_s).toString());
    });
}

// When fromOrder fails, its status is returned and the header and lines stay as they were.
Result PurchaseReturnWindow::takeOrder(const QString& order) {
    const ResultOf<PurchaseReturn> r = m_service.fromOrder(order);
    if (!r) return r.status();
    // The supplier comes from the order and replaces any supplier picked before.
    m_header->setLookup(u"供应商名称"_s, r.value().provider, r.value().providerName);
    // The order number is both key and text, matching bindHeader's double binding of 采购单号.
    m_header->setLookup(u"采购单号"_s, r.value().order, r.value().order);
    m_lines.setLines(r.value().lines);
    return Result::ok();
}

// No number is gathered because only entry saves, and create assigns the number.
PurchaseReturn PurchaseReturnWindow::gather() const {
    PurchaseReturn r;
    r.date = dateEdit()->date();
    m_header->read(r);
    r.lines = m_lines.lines();
    return r;
}

ResultOf<QString> PurchaseReturnWindow::saveDocument() { return m_service.create(gather()); }

// An unsaved return is refused with a message. An empty document number ends silently.
void PurchaseReturnWindow::print() {
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

void PurchaseReturnWindow::fill(const PurchaseReturn& r) {
    setNumber(r.number);
    dateEdit()->setDate(r.date);
    m_header->write(r);
    m_lines.setLines(r.lines);
}

// Used by the display window; a missing return is reported and nothing is filled.
bool PurchaseReturnWindow::showReturn(const QString& number) {
    const std::optional<PurchaseReturn> r = m_service.load(number);
    if (!r) {
        ctx().prompts().message(goneMessage());
        return false;
    }
    fill(*r);
    return true;
}

// ---------------------------------------------------------- the order picker

ReturnableOrderPicker::ReturnableOrderPicker(AppContext& ctx, QWidget* parent) : PickerWindow(ctx, parent) {
    setWindowTitle(u"采购单列表"_s);
    // Adds 物料描述 as a further search column of the picker.
    m_column->addItem(u"物料描述"_s, u"物料描述"_s);
    setKnownTags({PurchaseReturnService::entryFunction()});
    setEmptyChooseMessage(u"没有可供选择的记录，请先查询出可选择记录或通过基础数据模块设置好再进行选择！"_s);
}

// An empty condition falls back to the trimmed search text. Rows are limited to the supplier set
// through setProvider.
void ReturnableOrderPicker::list(const QString& condition) {
    const DataSet rows =
        PurchaseReturnService(ctx()).returnableOrders(m_provider, condition.isEmpty() ? m_search->text().trimmed() : condition);
    QList<GridColumn> cols;
    // The column kind is taken from the name, tested in this order: a name ending in 标志 is a flag,
    // one containing 日期 is a date, one containing 金额 or 数量 is a number, and anything else is text
    // 120 wide. 订金金额 becomes a number; 入库标志 becomes a flag.
    for (const QString& c : rows.columns) {
        if (c.endsWith(u"标志"_s)) cols << GridColumn::flag(c);
        else if (c.contains(u"日期"_s)) cols << GridColumn::date(c);
        else if (c.contains(u"金额"_s) || c.contains(u"数量"_s)) cols << GridColumn::number(c);
        else cols << GridColumn::text(c, {}, 120);
    }
    m_grid->setColumns(cols);
    m_grid->model()->setRows(rows.rows, rows.columns);
    // The first row is selected so a choice can be made without clicking.
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
}

// ------------------------------------------------------------------ the lists

PurchaseReturnListWindow::PurchaseReturnListWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : QueryWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    CriteriaSetup criteria{PurchaseReturnService::criteriaColumns(), 0};
    if (mode == Mode::Find) {
        // Find starts with the thirty days up to today.
        criteria.from = ctx.today().addDays(-30);
        criteria.to = ctx.today();
    }
    m_criteria = new CriteriaBar(this, criteria);

    // Both modes share these columns. Approval shows the order number before the supplier and adds
    // 处理方式; find adds the passed and outgoing flags.
    const GridColumn number = GridColumn::text(u"购退单号"_s, {}, 130);
    const GridColumn date = GridColumn::date(u"日期"_s);
    const GridColumn order = GridColumn::text(u"采购单号"_s, {}, 130);
    const GridColumn provider = GridColumn::text(u"供应商名称"_s, {}, 160);
    const GridColumn settlement = GridColumn::text(u"结算方式"_s, {}, 60);
    const GridColumn creator = GridColumn::text(u"创建人"_s);
    addStandardButtons({u"查询"_s});
    if (mode == Mode::Approval) {
        result()->setColumns(
            {number, date, order, provider, settlement, GridColumn::text(u"处理方式"_s, {}, 60), creator});
        addButton(u"审批"_s, [this] { approveSelected(); });
        addButton(u"删除"_s, [this] { deleteSelected(); });
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"审批"_s); });
    } else {
        result()->setColumns({number, date, provider, order, settlement, GridColumn::flag(u"通过标志"_s),
                              GridColumn::flag(u"出库标志"_s), creator});
        addButton(u"查看"_s, [this] { showSelected(); });
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"查看"_s); });
    }
    addStandardButtons({u"退出"_s});
    installEnterNavigation();
}

void PurchaseReturnListWindow::runQuery() {
    PurchaseReturnFilter f;
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    // The date range applies only to Find; Approval reads approvalList with column and text alone.
    if (m_mode == Mode::Find) {
        f.from = m_criteria->from();
        f.to = m_criteria->to();
    }
    const DataSet rows = m_mode == Mode::Find ? m_service.findList(f) : m_service.approvalList(f);
    result()->model()->setRows(rows.rows, rows.columns);
}

void PurchaseReturnListWindow::refresh() {
    guarded([this] { onQuery(); });
}

// Shows whenEmpty itself when the list has no rows and returns empty. With no current row it uses
// the first row.
QString PurchaseReturnListWindow::chosenNumber(const QString& whenEmpty) const {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) {
        ctx().prompts().message(whenEmpty);
        return {};
    }
    const int row = result()->currentRow();
    return m->value(row < 0 ? 0 : row, u"购退单号"_s).toString();
}

void PurchaseReturnListWindow::approveSelected() {
    const QString no = chosenNumber(emptyListMessage());
    if (no.isEmpty()) return;
    // Without a host no window can open.
    if (!host()) return;
    if (auto* w = qobject_cast<PurchaseReturnApprovalWindow*>(host()->openWindow(kApprovalWindow, functionName()))) {
        // UniqueConnection keeps a reused approval window from refreshing the list twice per
        // decision.
        connect(w, &PurchaseReturnApprovalWindow::decided, this, &PurchaseReturnListWindow::refresh,
                Qt::UniqueConnection);
        w->openReturn(no);
    }
}

void PurchaseReturnListWindow::deleteSelected() {
    const QString no = chosenNumber(u"没有可以删除的购退单, 请查询清楚!"_s);
    if (no.isEmpty()) return;
    if (!ctx().prompts().confirm(u"真的要删除选中的购退单吗？"_s, u"系统提示"_s)) return;
    // A refusal (approved or deleted meanwhile) is said, and the list shows what is left.
    accept(m_service.remove(no));
    runQuery();
}

void PurchaseReturnListWindow::showSelected() {
    const QString no = chosenNumber(emptyListMessage());
    if (no.isEmpty()) return;
    if (!host()) return;
    // The display needs no cast: showDocument is called on whatever window the host returns.
    if (FunctionWindow* w = host()->openWindow(kShowWindow, functionName())) w->showDocument(no);
}

// ------------------------------------------------------------------ approval

PurchaseReturnApprovalWindow::PurchaseReturnApprovalWindow(AppContext& ctx, QWidget* parent)
    : DataWindow(ctx, parent), m_service(ctx) {
    auto* box = new QGroupBox(this);
    QList<HeaderField> fields;
    for (const QString& label : {u"购退单号"_s, u"日期"_s, u"供应商名称"_s, u"采购单号"_s, u"退货原因"_s,
                                 u"支付方式"_s, u"处理方式"_s, u"创建人"_s})
        fields << HeaderField::readOnly(label);
    m_header = new DocumentHeader<PurchaseReturn>(this, box, fields);
    // Every field is bound one by one. The supplier is bound by name only, with no code kept.
    m_header->bind(u"购退单号"_s, &PurchaseReturn::number)
        .bind(u"日期"_s, &PurchaseReturn::date)
        .bind(u"供应商名称"_s, &PurchaseReturn::providerName)
        .bind(u"采购单号"_s, &PurchaseReturn::order)
        .bind(u"退货原因"_s, &PurchaseReturn::reason)
        .bind(u"支付方式"_s, &PurchaseReturn::settlement)
        .bind(u"处理方式"_s, &PurchaseReturn::handling)
        .bind(u"创建人"_s, &PurchaseReturn::creator);
    body()->addWidget(box);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"SubTable"_s);
    bindLines(m_lines, false);
    m_lines.bind(this, m_grid);
    m_grid->model()->setReadOnly(true);
    // The read-only grid keeps the totals footer of the entry window.
    m_grid->setFooterLabel(u"合    计"_s);
    body()->addWidget(m_grid, 1);

    auto* decision = new QHBoxLayout;
    m_approve = new QCheckBox(u"同意购退"_s, this);
    m_approve->setChecked(true);
    m_approve->setEnabled(false); // a return is approved or deleted, never rejected
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"审批意见"_s);
    decision->addWidget(m_approve);
    decision->addWidget(new QLabel(u"审批意见"_s, this));
    decision->addWidget(m_remark, 1);
    body()->addLayout(decision);
    registerField(u"审批意见"_s, m_remark);
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
    // Focus opens on the remark, the only input a decision takes.
    setOpeningFocus(m_remark);
}

// m_number is set only after a successful load, which save relies on.
bool PurchaseReturnApprovalWindow::openReturn(const QString& number) {
    const std::optional<PurchaseReturn> r = m_service.load(number);
    if (!r) {
        ctx().prompts().message(goneMessage());
        return false;
    }
    m_number = number;
    m_header->write(*r);
    m_remark->setText(r->approvalRemark);
    m_lines.setLines(r->lines);
    return true;
}

void PurchaseReturnApprovalWindow::save() {
    // Nothing is sent before a return has been opened.
    if (m_number.isEmpty()) return;
    // A return decided or deleted meanwhile: the service says so, the window stays.
    if (!accept(m_service.approve(m_number, m_remark->text().trimmed()))) return;
    // Success is reported, decided lets a connected list re-query, and the window closes.
    ctx().prompts().message(PurchaseReturnService::approvedMessage());
    emit decided(m_number);
    closeWindow();
}

} // namespace tarvik
