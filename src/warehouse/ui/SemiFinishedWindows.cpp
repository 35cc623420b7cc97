/*
 * Builds the semi-finished receipt and issue windows over one base class. Each subclass hands the
 * base a Setup of captions, field names, function and pick tag, builds its own header and line
 * grid, and then calls connectPickers. connectPickers stores the header and wires the department,
 * warehouse and material pickers; warehouse, clearHeader, beginNew and firstInput all read that
 * stored header, so it has to be called before they are used. A picked material of the chosen
 * warehouse becomes a line through the subclass's callback, which asks the service for the line.
 * Saving and printing go through the subclass's service calls, and amounts show only with the 全查
 * right of the Setup function.
 */
#include "warehouse/ui/SemiFinishedWindows.h"

#include "basic/Materials.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kDeptPicker = u"Pub_ListDeptForm"_s;
const QString kWarehousePicker = u"Pub_ListLibBoxForm"_s;
const QString kReceipts = u"Lib_入库单主表"_s;
const QString kIssues = u"Lib_出库单主表"_s;
// The row colour of issue lines that ask for more than their stock.
const QColor kShort(Qt::yellow);

} // namespace

// ------------------------------------------------------------ what both share

SemiFinishedWindow::SemiFinishedWindow(AppContext& ctx, const Setup& setup, QWidget* parent)
    : DocumentWindow(ctx, parent), m_service(ctx), m_setup(setup) {
    // Renames the base window's number and date captions by matching their current texts; labels
    // with any other text stay as they are.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == u"单号："_s) l->setText(setup.numberCaption);
        else if (l->text() == u"日期："_s) l->setText(u"单据日期："_s);
    }
    // Without the 全查 right unit prices and amounts stay hidden, and the
    // printout uses the layout without them.
    m_showAmounts = canSeeAll(ctx, setup.function);
}

void SemiFinishedWindow::connectPickers(HeaderForm* header, std::function<Result(const QString&)> addLine) {
    // Stored first, because the picker lambdas and clearHeader below read it.
    m_form = header;
    const auto pickDepartment = [this] {
        // Department and warehouse picks do nothing on a stored note; the picked row's code and
        // name go into the lookup of the Setup field.
        if (isNew())
            openPicker(kDeptPicker, m_setup.pickTag,
                       into(m_form->lookup(m_setup.departmentField), u"部门编号"_s, u"部门名称"_s));
    };
    const auto pickWarehouse = [this] {
        if (isNew())
            openPicker(kWarehousePicker, m_setup.pickTag,
                       into(m_form->lookup(m_setup.warehouseField), u"仓库编号"_s, u"仓库名称"_s));
    };
    header->onPick(m_setup.departmentField, pickDepartment);
    header->onButton(m_setup.departmentField, pickDepartment);
    header->onPick(m_setup.warehouseField, pickWarehouse);
    header->onButton(m_setup.warehouseField, pickWarehouse);
    // Lines come from the materials kept in the chosen warehouse only.
    setLineAdder([this, addLine] {
        const QString wh = warehouse();
        // With no warehouse chosen the message is shown and no picker opens.
        if (wh.isEmpty()) {
            ctx().prompts().message(m_setup.noWarehouseMessage);
            return;
        }
        // The picked material number goes to addLine, and its Result is returned to the picker, so
        // a failure from the service reaches the picker.
        openPicker(
            kMaterialPicker, m_setup.pickTag,
            [addLine](const RowModel& rows, int row) { return addLine(rows.value(row, u"物料编号"_s).toString()); },
            true, MaterialService::warehousePickCondition(wh));
    });
    installEnterNavigation();
    // Runs last because it needs m_form and fills the fixed type.
    clearHeader();
}

// The code of the warehouse lookup, empty while none is chosen.
QString SemiFinishedWindow::warehouse() const { return m_form->code(m_setup.warehouseField); }

// 对应单号 is the first field of both headers.
QWidget* SemiFinishedWindow::firstInput() const { return m_form->widget(u"对应单号"_s); }

void SemiFinishedWindow::clearHeader() {
    m_form->clear();
    // The type field is read-only and not bound, so it is refilled with the fixed type name after
    // each clear.
    m_form->setText(m_setup.typeField, m_setup.typeName);
}

void SemiFinishedWindow::beginNew() {
    m_form->setText(m_setup.typeField, m_setup.typeName);
    // Only the receipt header has a 制单员 field, hence the check; both headers have 仓管员.
    if (m_form->widget(u"制单员"_s)) m_form->setText(u"制单员"_s, ctx().operatorName());
    m_form->setText(u"仓管员"_s, ctx().operatorName());
}

// The saved note is closed: its number stays for printing, its lines go.
void SemiFinishedWindow::afterSave() { detail()->model()->setRows({}); }

// Prints the saved note (入库单/出库单新 with amounts, 入库单NO/出库单NO without).
void SemiFinishedWindow::print() {
    // A new note is refused with a message and a note without a number is not printed; printNote
    // picks the layout by m_showAmounts.
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, printNote(documentNo()), ctx().prompts());
}

// ------------------------------------------------------------------ receipt

SemiReceiptWindow::SemiReceiptWindow(AppContext& ctx, QWidget* parent)
    : SemiFinishedWindow(ctx,
                         {SemiFinishedService::receiptFunction(), u"入库单号："_s, u"入库类型"_s, u"半成品入库"_s,
                          u"交库部门"_s, u"收料仓库"_s, SemiFinishedService::receiptPickTag(),
                          SemiFinishedService::noWarehouseMessage()},
                         parent) {
    using R = GoodsReceipt;
    // The type and 制单员 fields are read-only; the department and warehouse lookups are chosen only
    // through their pickers.
    m_header = new DocumentHeader<R>(this, headerArea(),
                                     {HeaderField::text(u"对应单号："_s, kReceipts), HeaderField::readOnly(u"入库类型："_s),
                                      HeaderField::lookup(u"交库部门："_s).withButton(u"…"_s),
                                      HeaderField::lookup(u"收料仓库："_s).withButton(u"…"_s),
                                      HeaderField::readOnly(u"制单员："_s), HeaderField::text(u"仓管员："_s, kReceipts),
                                      HeaderField::text(u"备 注："_s, kReceipts).spans(3)});
    m_header->bind(u"对应单号"_s, &R::refNo)
        .bind(u"交库部门"_s, &R::partyName).bindCode(u"交库部门"_s, &R::partyCode)
        .bind(u"仓管员"_s, &R::storekeeper)
        .bind(u"备注"_s, &R::remark);
    using L = ReceiptLine;
    // 金额合计 is computed from each line and rounded with roundMoney; 备注 and 仓库编号 travel with the
    // lines but are hidden.
    m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material)
        .add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"单据单位"_s, u"单位"_s, 50), &L::unit)
        .add(GridColumn::number(u"入库数量"_s, {}, u"##0.000"_s).setEditable(), &L::quantity)
        .add(GridColumn::number(u"单价"_s, {}, u"##0.0000"_s).setEditable(), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"##0.00"_s, true),
                  [](const L& l) { return roundMoney(l.amount()); })
        .add(GridColumn::text(u"备注"_s).setVisible(false), &L::remark)
        .add(GridColumn::text(u"仓库编号"_s).setVisible(false), &L::warehouse);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合 计"_s);
    // Hidden once here, since this window has no type change to redo it.
    m_lines.setColumnHidden(u"单价"_s, !m_showAmounts);
    m_lines.setColumnHidden(u"金额合计"_s, !m_showAmounts);
    texts().saveWithoutNew = u"请新建一张新入库单，录入相应资料再保存!"_s;
    texts().saved = GoodsReceiptService::savedMessage();
    addStandardButtons();
    connectPickers(m_header, [this](const QString& material) -> Result {
        // The service builds the line from the material and the chosen warehouse; a failure
        // returns its status and adds nothing.
        const ResultOf<ReceiptLine> l = m_service.receiptLine(material, warehouse());
        if (!l) return l.status();
        m_lines.append(l.value());
        return Result::ok();
    });
}

// The next receipt number for today, shown before saving.
QString SemiReceiptWindow::previewNumber() { return m_service.receipts().previewNumber(ctx().today()); }

GoodsReceipt SemiReceiptWindow::gather() const {
    GoodsReceipt r;
    r.date = dateEdit()->date();
    m_header->read(r);
    r.lines = m_lines.lines();
    return r;
}

// Saved through the semi-finished service with the header, date and lines gathered from the
// window.
ResultOf<QString> SemiReceiptWindow::saveDocument() { return m_service.saveReceipt(gather()); }

ResultOf<RenderedReport> SemiReceiptWindow::printNote(const QString& number) {
    // The layout with amounts only when m_showAmounts is true.
    return m_service.receipts().print(functionName(), number, m_showAmounts);
}

// -------------------------------------------------------------------- issue

SemiIssueWindow::SemiIssueWindow(AppContext& ctx, QWidget* parent)
    : SemiFinishedWindow(ctx,
                         {SemiFinishedService::issueFunction(), u"出库单号："_s, u"出库类型"_s, u"半成品出库"_s,
                          u"签收部门"_s, u"发料仓库"_s, SemiFinishedService::issuePickTag(),
                          u"请先选择发料的仓库然后再进行选择出库的半成品!"_s},
                         parent) {
    using D = GoodsIssue;
    // Unlike the receipt header there is no 制单员 field but a 签收人 text field bound to the signer.
    m_header = new DocumentHeader<D>(this, headerArea(),
                                     {HeaderField::text(u"对应单号："_s, kIssues), HeaderField::readOnly(u"出库类型："_s),
                                      HeaderField::lookup(u"签收部门："_s).withButton(u"…"_s),
                                      HeaderField::lookup(u"发料仓库："_s).withButton(u"…"_s),
                                      HeaderField::text(u"签收人："_s, kIssues), HeaderField::text(u"仓管员："_s, kIssues),
                                      HeaderField::text(u"备 注："_s, kIssues).spans(3)});
    m_header->bind(u"对应单号"_s, &D::refNo)
        .bind(u"签收部门"_s, &D::partyName).bindCode(u"签收部门"_s, &D::partyCode)
        .bind(u"签收人"_s, &D::signer)
        .bind(u"仓管员"_s, &D::storekeeper)
        .bind(u"备注"_s, &D::remark);
    using L = IssueLine;
    // Here the unit price is not editable and 库存数量 shows the stock each line was picked with; only
    // quantity and 备注 can be changed.
    m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material)
        .add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"单据单位"_s, u"单位"_s, 50), &L::unit)
        .add(GridColumn::number(u"出库数量"_s, {}, u"##0.000"_s, true).setEditable(), &L::quantity)
        .add(GridColumn::number(u"单价"_s, {}, u"##0.000000"_s), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"##0.00"_s, true),
                  [](const L& l) { return roundMoney(l.amount()); })
        .add(GridColumn::number(u"库存数量"_s, {}, u"##0.000"_s), &L::stock)
        .add(GridColumn::text(u"备注"_s, {}, 120).setEditable(), &L::remark)
        .add(GridColumn::text(u"仓库编号"_s).setVisible(false), &L::warehouse);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合 计"_s);
    // A line asking for more than the stock it showed is painted yellow.
    detail()->model()->setRowColour(
        [this](const RowModel& m, int row) { return m_lines.line(m, row).short_() ? kShort : QColor(); });
    // Price and amount columns hidden without the right, as in the receipt window.
    m_lines.setColumnHidden(u"单价"_s, !m_showAmounts);
    m_lines.setColumnHidden(u"金额合计"_s, !m_showAmounts);
    texts().saveWithoutNew = u"请新建一张新出库单，录入相应资料再保存!"_s;
    texts().saved = GoodsIssueService::savedMessage();
    addStandardButtons();
    connectPickers(m_header, [this](const QString& material) -> Result {
        // Same as the receipt: the service builds the issue line for the chosen warehouse, and a
        // failure adds no line.
        const ResultOf<IssueLine> l = m_service.issueLine(material, warehouse());
        if (!l) return l.status();
        m_lines.append(l.value());
        return Result::ok();
    });
}

// The grid outlives the lines it paints from.
SemiIssueWindow::~SemiIssueWindow() { detail()->model()->setRowColour({}); }

// The next issue number for today, from the issue service.
QString SemiIssueWindow::previewNumber() { return m_service.issues().previewNumber(ctx().today()); }

// Same gathering as the receipt: date edit, bound header fields and grid lines.
GoodsIssue SemiIssueWindow::gather() const {
    GoodsIssue g;
    g.date = dateEdit()->date();
    m_header->read(g);
    g.lines = m_lines.lines();
    return g;
}

// Saved through the semi-finished service as an issue.
ResultOf<QString> SemiIssueWindow::saveDocument() { return m_service.saveIssue(gather()); }

ResultOf<RenderedReport> SemiIssueWindow::printNote(const QString& number) {
    // Prints the stored issue, with amounts only when m_showAmounts is true.
    return m_service.issues().print(functionName(), number, m_showAmounts);
}

} // namespace tarvik
