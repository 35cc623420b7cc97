/*
 * Builds the send-to-warehouse note window and its query window on top of the shared document and
 * query bases. In entry mode, choosing an order asks SendNoteService::fromOrder for a filled note,
 * which fills the header, the lines and the remembered client code. gather then merges the header,
 * that code, the date, the 同步入库 box and the grid lines into one SendNote for save. Show mode loads
 * a stored note by number into the same widgets. The query window passes the criteria bar's
 * column, text and date range to the service and opens a selected row's 送库编号 in kShowWindow.
 */
#include "production/ui/SendNoteWindows.h"

#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTable = u"Pro_生产送库单主表"_s;
const QString kOrderPicker = u"Pro_ListProductNoteForm"_s;
const QString kDepartmentPicker = u"Pub_ListDeptForm"_s;
const QString kOrderTag = u"生产送库录入"_s;     // the order list offers the orders open for sending
const QString kDepartmentTag = u"送库单录入"_s;
const QString kShowWindow = u"Pro_ShowSendLibNoteForm"_s;
const QString kQty = u"##0.###"_s;

} // namespace

// ---------------------------------------------------------------- the note

SendNoteWindow::SendNoteWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    using N = SendNote;
    // 客户名称 is read-only and is only ever filled by the order pick, and 备注 spans two header
    // columns.
    m_header = new DocumentHeader<N>(this, headerArea(),
                                     {HeaderField::lookup(u"生产单号："_s), HeaderField::readOnly(u"客户名称："_s),
                                      HeaderField::lookup(u"送库部门："_s), HeaderField::text(u"送库人："_s, kTable),
                                      HeaderField::text(u"备 注："_s, kTable, u"备注"_s).spans(2)});
    // 送库部门 is bound twice, its text to departmentName and its lookup code to departmentCode, so
    // one read of the header fills both members.
    m_header->bind(u"生产单号"_s, &N::order)
        .bind(u"客户名称"_s, &N::clientName)
        .bind(u"送库部门"_s, &N::departmentName)
        .bindCode(u"送库部门"_s, &N::departmentCode)
        .bind(u"送库人"_s, &N::sentBy)
        .bind(u"备注"_s, &N::remark);
    // Both this pick and the grid's add gestures go through pickOrder, so the isNew check there
    // covers both ways in.
    m_header->onPick(u"生产单号"_s, [this] { pickOrder(); });
    // The grid's add gestures choose the order too: its line replaces the one shown.
    setLineAdder([this] { pickOrder(); });
    // No 删除 button: the Delete key removes the line itself.
    connect(detail(), &DataGrid::deletePressed, this, [this] { onDeleteLine(); });
    m_header->onPick(u"送库部门"_s, [this] { pickDepartment(); });

    // The options row is inserted directly above the detail grid. It is still built in Show mode,
    // because clearHeader and gather use the checkbox.
    auto* options = new QWidget(this);
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_receiveNow = new QCheckBox(u"同步入库"_s, options);
    m_receiveNow->setObjectName(u"同步入库"_s);
    m_receiveNow->setChecked(true);
    row->addWidget(m_receiveNow);
    row->addStretch();
    body()->insertWidget(body()->indexOf(detail()), options);
    // Show mode hides the row, and showNote never sets the checkbox from a stored note.
    options->setVisible(mode == Mode::Entry);

    // This relabels the base window's generic number and date captions by matching their exact
    // text. If that text differs, the labels are left unchanged.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->text() == u"单号："_s) label->setText(u"送库单号："_s);
        else if (label->text() == u"日期："_s) label->setText(u"送库日期："_s);
    }

    using L = SendLine;
    // In entry mode only 送库数量 and 总重量 are editable. 订单数量 and 已送数量 are for reference, and the
    // material number and price stay hidden but bound, so the saved lines still carry them.
    if (mode == Mode::Entry) {
        m_lines.add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name)
            .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
            .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
            .add(GridColumn::number(u"订单数量"_s, {}, kQty, false, 80), &L::ordered)
            .add(GridColumn::number(u"送库数量"_s, {}, kQty, true, 80).setEditable(), &L::quantity)
            .add(GridColumn::number(u"已送数量"_s, {}, kQty, false, 80), &L::sent)
            .add(GridColumn::number(u"总重量"_s, u"总重量(KG)"_s, kQty, true, 90).setEditable(), &L::weight)
            .add(GridColumn::text(u"物料编号"_s).setVisible(false), &L::material)
            .add(GridColumn::number(u"单价"_s, {}, u"0.000000"_s).setVisible(false), &L::price);
        m_lines.bind(this);
        // Both hidden columns are hidden on the bound grid as well as in their column definitions.
        for (const QString& c : {u"物料编号"_s, u"单价"_s}) m_lines.setColumnHidden(c, true);
    } else {
        // Display columns show the material number and the price (format 0.00####, up to six
        // decimals), and none of them is editable.
        m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material)
            .add(GridColumn::text(u"物料名称"_s, u"物料描述"_s, 160), &L::name)
            .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
            .add(GridColumn::number(u"送库数量"_s, {}, kQty, true, 80), &L::quantity)
            .add(GridColumn::number(u"单价"_s, {}, u"0.00####"_s), &L::price)
            .add(GridColumn::number(u"总重量"_s, u"总重量(KG)"_s, kQty, false, 90), &L::weight);
        m_lines.bind(this);
    }
    detail()->setFooterLabel(u"合 计"_s);
    detail()->setEnterMovesAcrossColumns(true);

    if (mode == Mode::Entry) {
        texts().newWhileNew = u"您已经新建了一份送货单,还没有保存, 请先进行保存再进行新建!"_s;
        texts().saveWithoutNew = u"您没有新建送库单, 无需进行保存操作!"_s;
        texts().saved = SendNoteService::savedMessage();
        addStandardButtons({u"新建"_s, u"保存"_s, u"取消"_s, u"退出"_s});
    } else {
        addStandardButtons({u"退出"_s});
    }
    installEnterNavigation();
    // Clearing the header at the end gives a fresh window a checked 同步入库 box and an empty client
    // code.
    clearHeader();
}

QWidget* SendNoteWindow::firstInput() const { return m_header->widget(u"生产单号"_s); }

QString SendNoteWindow::previewNumber() {
    // Show mode never creates a note, so it asks the service for no number.
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void SendNoteWindow::clearHeader() {
    m_header->clear();
    m_clientCode.clear();
    // Each clear returns the box to checked, the same default the constructor sets.
    m_receiveNow->setChecked(true);
}

void SendNoteWindow::beginNew() { m_header->setText(u"送库人"_s, ctx().operatorName()); }

// The orders open for sending; the chosen one fills the header and the line.
void SendNoteWindow::pickOrder() {
    // Picking an order is refused unless a new note is being entered.
    if (!isNew()) return;
    openPicker(kOrderPicker, kOrderTag, [this](const RowModel& rows, int r) -> Result {
        // The chosen row's 生产单号 is turned into a complete note by the service. On failure its
        // status is returned and nothing on screen changes.
        const ResultOf<SendNote> filled = m_service.fromOrder(rows.value(r, u"生产单号"_s).toString());
        if (!filled) return filled.status();
        const SendNote& n = filled.value();
        m_header->setLookup(u"生产单号"_s, n.order, n.order);
        m_header->setText(u"客户名称"_s, n.clientName);
        m_header->setText(u"备注"_s, n.remark);
        // The client code has no header field, so it is kept here for gather.
        m_clientCode = n.clientCode;
        // setLines replaces every line, so choosing another order drops the lines and edits of the
        // previous one.
        m_lines.setLines(n.lines);
        return Result::ok();
    });
}

void SendNoteWindow::pickDepartment() {
    if (!isNew()) return;
    openPicker(kDepartmentPicker, kDepartmentTag,
               into(m_header->lookup(u"送库部门"_s), u"部门编号"_s, u"部门名称"_s));
}

// The header is read first, then the values that have no header field (client code, date,
// checkbox, lines) are set on top.
SendNote SendNoteWindow::gather() const {
    SendNote n;
    m_header->read(n);
    n.clientCode = m_clientCode;
    n.date = dateEdit()->date();
    n.receiveNow = m_receiveNow->isChecked();
    n.lines = m_lines.lines();
    return n;
}

ResultOf<QString> SendNoteWindow::saveDocument() { return m_service.save(gather()); }

bool SendNoteWindow::showNote(const QString& number) {
    // An empty optional means the number no longer exists. The message asks the user to query
    // again, and false tells the caller nothing was shown.
    const std::optional<SendNote> n = m_service.load(number);
    if (!n) {
        ctx().prompts().message(u"该送库单已不存在, 请重新查询!"_s);
        return false;
    }
    setNumber(n->number);
    dateEdit()->setDate(n->date);
    // Only the header, number, date and lines are restored here. m_clientCode and the checkbox
    // keep whatever they held before.
    m_header->write(*n);
    m_lines.setLines(n->lines);
    return true;
}

// ------------------------------------------------------------------ the query

SendNoteFindWindow::SendNoteFindWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent), m_service(ctx) {
    criteriaArea()->setTitle(u"查询条件"_s);
    // The default range runs from ten days before today up to today. For example, on the 20th of a
    // month it covers the 10th to the 20th.
    m_criteria = new CriteriaBar(this, {SendNoteService::criteriaColumns(), 0, ctx.today().addDays(-10), ctx.today()});
    result()->setColumns(
        {GridColumn::text(u"送库编号"_s, {}, 130), GridColumn::date(u"日期"_s), GridColumn::text(u"订单编号"_s, {}, 100),
         GridColumn::text(u"生产单号"_s, {}, 130), GridColumn::text(u"物料描述"_s, {}, 160),
         GridColumn::text(u"规格"_s, {}, 100), GridColumn::text(u"单位"_s, {}, 50),
         GridColumn::number(u"送库数量"_s, {}, kQty, true, 80),
         GridColumn::number(u"总重量"_s, u"总重量(KG)"_s, kQty, true, 90), GridColumn::flag(u"入库标志"_s),
         GridColumn::text(u"送库人"_s, {}, 70), GridColumn::text(u"备注"_s, {}, 160)});
    result()->setShowFooter(true);
    result()->setFooterLabel(u"合 计"_s);
    // A double-click is wrapped in guarded, while the 查看 button calls showSelected directly.
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showSelected(); });
    addButton(u"导出"_s, [this] { exportList(); });
    addStandardButtons({u"退出"_s});
    installEnterNavigation();
}

void SendNoteFindWindow::runQuery() {
    const DataSet rows =
        m_service.find({m_criteria->column(), m_criteria->text(), m_criteria->from(), m_criteria->to()});
    // The grid takes both the rows and the column names from the service's DataSet.
    result()->model()->setRows(rows.rows, rows.columns);
}

// This opens the display window for the 送库编号 of the current row.
void SendNoteFindWindow::showSelected() { QueryWindow::showSelected(kShowWindow, u"送库编号"_s); }

void SendNoteFindWindow::exportList() {
    // The criteria are repeated as headings, so the exported sheet records the filter that
    // produced it.
    exportGrid(*this, *result(),
               criteriaHeadings(u"(生产送库明细表)"_s, m_criteria->column(), m_criteria->text(), m_criteria->from(),
                                m_criteria->to()),
               u"导出生产送库明细表!"_s, u"请先进行统计，再导出Excel电子表格。"_s);
}

} // namespace tarvik
