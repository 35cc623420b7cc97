/*
 * Windows for OtherRequest documents: entering or showing one request, listing requests to find or
 * to approve, and approving one. The list window, in Find or approval mode, queries the service
 * with its criteria and, through the host, opens the show window or the approval window for the
 * current row. When it opens an approval window it connects that window's decided signal to its
 * own refresh, so a refusal or an approval re-runs the query. The approval window loads a request
 * by number, lets the approver change approved quantities or delete lines, and sends a refusal or
 * the approval with the lines as shown.
 */
#include "warehouse/ui/OtherRequestWindows.h"

#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Window kinds opened through pickers or the host; kTable names the table handed to the text
// header fields.
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kDepartmentPicker = u"Pub_ListDeptForm"_s;
const QString kApprovalWindow = u"Lib_CheckOtherRequestForm"_s;
const QString kShowWindow = u"Lib_ShowOtherRequestForm"_s;
const QString kTable = u"Lib_其他出库申请单主表"_s;

// Shown by both the show and the approval window when a request chosen from a list can no longer
// be loaded.
QString goneMessage() { return u"您所选择的单据, 在前一秒钟被人为删除了!"_s; }
QString gridHint() { return u"审批者可以直接修改申请物料的信息, 并可以删除! 然后选择通过本单即可!"_s; }

// The header as every request window binds it.
void bindHeader(DocumentHeader<OtherRequest>& h) {
    using R = OtherRequest;
    // The request window and the approval window both bind these fields; the approval window also
    // binds number and date, which the request window keeps in the base window's own number and
    // date edits.
    h.bind(u"需要日期"_s, &R::needed)
        .bind(u"申请部门"_s, &R::department)
        .bind(u"申请原因"_s, &R::reason)
        .bind(u"申请人"_s, &R::requester)
        .bind(u"填单人"_s, &R::enteredBy)
        .bind(u"备注"_s, &R::remark);
}

// A box with its label, and the remark beside it: the decision on a request.
QHBoxLayout* decisionRow(QWidget* parent, QCheckBox* box, QLineEdit* remark) {
    // Box and remark get fixed object names, so each window's decision row is found under the same
    // names.
    box->setObjectName(u"通过标志"_s);
    remark->setObjectName(u"审批意见"_s);
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(new QLabel(u"审批意见"_s, parent));
    row->addWidget(remark, 1);
    return row;
}

} // namespace

// ---------------------------------------------------------------- the request

OtherRequestWindow::OtherRequestWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    // The number and the date read as the request's own.
    for (QLabel* l : findChildren<QLabel*>()) {
        // The base window's labels are renamed after construction by matching their texts; a label
        // with any other text is left alone.
        if (l->text() == u"单号："_s) l->setText(u"申请编号："_s);
        else if (l->text() == u"日期："_s) l->setText(u"申请日期："_s);
    }
    m_header = new DocumentHeader<OtherRequest>(
        this, headerArea(),
        {HeaderField::date(u"需要日期："_s, 1), HeaderField::lookup(u"申请部门："_s).spans(2),
         HeaderField::text(u"申请原因："_s, kTable).spans(3), HeaderField::text(u"申请人："_s, kTable),
         HeaderField::readOnly(u"填单人："_s), HeaderField::text(u"备注："_s, kTable)});
    bindHeader(*m_header);

    using L = OtherRequestLine;
    // 申请数量 and 备注 are editable only while entering; 审批数量 appears only in Show mode.
    m_lines.add(GridColumn::text(u"物料描述"_s, {}, 160), &L::description)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
        .add(GridColumn::number(u"申请数量"_s, {}, u"##0.000"_s).setEditable(mode == Mode::Entry), &L::requested);
    if (mode == Mode::Show) m_lines.add(GridColumn::number(u"审批数量"_s, {}, u"##0.000"_s), &L::approved);
    m_lines.add(GridColumn::text(u"备注"_s, {}, 160).setEditable(mode == Mode::Entry), &L::remark)
        .add(GridColumn::text(u"物料编号"_s).setVisible(false), &L::material, u"物料编号"_s);
    m_lines.bind(this);
    // A material comes once; the picker stays open for the next.
    m_lines.setPicker(this, kMaterialPicker, [this](const L& picked) -> ResultOf<L> {
        // A rejected line returns the check's result, and the service is then not asked for the
        // material's line data.
        if (Result r = OtherRequestService::checkNewLine(m_lines.lines(), picked.material); !r) return r;
        return m_service.materialLine(picked.material);
    });
    m_header->onPick(u"申请部门"_s, [this] { pickDepartment(); });

    // Entry mode sets the messages for new and save and gets the full button set; Show mode gets a
    // read-only decision row, inserted as the body's third item, and only print and exit.
    if (mode == Mode::Entry) {
        texts().newWhileNew = u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s;
        texts().saveWithoutNew = u"请新建一张新单再保存!"_s;
        texts().saved = OtherRequestService::savedMessage();
        addStandardButtons({u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s, u"取消"_s, u"退出"_s});
    } else {
        m_approved = new QCheckBox(u"通过标志"_s, this);
        m_approved->setEnabled(false);
        m_approvalRemark = new QLineEdit(this);
        m_approvalRemark->setReadOnly(true);
        body()->insertLayout(2, decisionRow(this, m_approved, m_approvalRemark));
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    clearHeader();
}

LookupEdit* OtherRequestWindow::departmentEdit() const { return m_header->lookup(u"申请部门"_s); }

QWidget* OtherRequestWindow::firstInput() const { return departmentEdit(); }

QString OtherRequestWindow::previewNumber() {
    // Only entry previews a number, for today's date; Show mode returns an empty string.
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void OtherRequestWindow::clearHeader() { m_header->clear(); }

// A new request takes the current operator's name as 填单人.
void OtherRequestWindow::beginNew() { m_header->setText(u"填单人"_s, ctx().operatorName()); }

void OtherRequestWindow::pickDepartment() {
    // Only a new request may change its department; the pick is ignored otherwise.
    if (!isNew()) return;
    openPicker(kDepartmentPicker, OtherRequestService::entryFunction(),
               into(departmentEdit(), u"部门编号"_s, u"部门名称"_s));
}

OtherRequest OtherRequestWindow::gather() const {
    OtherRequest r;
    // The date comes from the base window's date edit, the rest from the bound header fields and
    // the grid lines.
    r.date = dateEdit()->date();
    m_header->read(r);
    r.lines = m_lines.lines();
    return r;
}

ResultOf<QString> OtherRequestWindow::saveDocument() { return m_service.create(gather()); }

void OtherRequestWindow::print() {
    // Printing needs a saved request that has a number.
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

bool OtherRequestWindow::showRequest(const QString& number) {
    const std::optional<OtherRequest> r = m_service.load(number);
    if (!r) {
        ctx().prompts().message(goneMessage());
        return false;
    }
    setNumber(r->number);
    dateEdit()->setDate(r->date);
    m_header->write(*r);
    // The decision widgets exist only in Show mode, so they are written only when present.
    if (m_approved) m_approved->setChecked(r->approved);
    if (m_approvalRemark) m_approvalRemark->setText(r->approvalRemark);
    m_lines.setLines(r->lines);
    return true;
}

// ------------------------------------------------------------------ the lists

OtherRequestListWindow::OtherRequestListWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : QueryWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    // The criteria start at column 0; in Find mode the service's defaults set the column and
    // dates, and a default column missing from the list, for which indexOf gives -1, falls back to
    // 0.
    CriteriaSetup criteria{OtherRequestService::criteriaColumns(), 0};
    if (mode == Mode::Find) {
        const OtherRequestFilter d = m_service.findDefaults();
        criteria.column = std::max(0, int(criteria.columns.indexOf(d.column)));
        criteria.from = d.from;
        criteria.to = d.to;
    }
    m_criteria = new CriteriaBar(this, criteria);
    QList<GridColumn> cols{GridColumn::text(u"申请编号"_s, {}, 120), GridColumn::text(u"申请部门"_s, {}, 120),
                           GridColumn::date(u"申请日期"_s),         GridColumn::date(u"需求日期"_s),
                           GridColumn::text(u"申请人"_s, {}, 80),    GridColumn::flag(u"审批标志"_s)};
    // Find mode adds the pass and issue flags after the approval flag.
    if (mode == Mode::Find) cols << GridColumn::flag(u"通过标志"_s) << GridColumn::flag(u"出库标志"_s);
    result()->setColumns(cols);
    // Buttons come in the order 查询, 查看, then 导出 and 退出 in Find mode, or only 退出 for approval.
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { viewSelected(); });
    addStandardButtons(mode == Mode::Find ? QStringList{u"导出"_s, u"退出"_s} : QStringList{u"退出"_s});
    // Activating a row acts as pressing 查看.
    connect(result(), &DataGrid::rowActivated, this, [this] { press(u"查看"_s); });
    installEnterNavigation();
}

void OtherRequestListWindow::runQuery() {
    OtherRequestFilter f;
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    f.from = m_criteria->from();
    f.to = m_criteria->to();
    // Find mode and approval mode ask the service for different lists with the same filter; the
    // result's own columns come with its rows.
    const DataSet rows = m_mode == Mode::Find ? m_service.findList(f) : m_service.approvalList(f);
    result()->model()->setRows(rows.rows, rows.columns);
}

void OtherRequestListWindow::refresh() {
    // Re-runs the query through onQuery; this is what an approval window's decision triggers.
    guarded([this] { onQuery(); });
}

QString OtherRequestListWindow::currentNumber() const {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) return {};
    // With no current row the first row is used, so 查看 on a filled but unselected list opens its
    // first request.
    const int row = result()->currentRow();
    return m->value(row < 0 ? 0 : row, u"申请编号"_s).toString();
}

void OtherRequestListWindow::viewSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        return;
    }
    // Without a host, or when the host opens nothing, nothing happens; Find mode opens the show
    // window, approval mode the approval window.
    FunctionWindow* w = host() ? host()->openWindow(m_mode == Mode::Find ? kShowWindow : kApprovalWindow,
                                                    functionName())
                               : nullptr;
    if (!w) return;
    // Qt::UniqueConnection keeps a window opened again from being connected twice, so one decision
    // refreshes the list once.
    if (auto* approval = qobject_cast<OtherRequestApprovalWindow*>(w))
        connect(approval, &OtherRequestApprovalWindow::decided, this, &OtherRequestListWindow::refresh,
                Qt::UniqueConnection);
    w->showDocument(no);
}

// ------------------------------------------------------------------ approval

OtherRequestApprovalWindow::OtherRequestApprovalWindow(AppContext& ctx, QWidget* parent)
    : DataWindow(ctx, parent), m_service(ctx) {
    auto* box = new QGroupBox(this);
    QList<HeaderField> fields;
    for (const QString& label : {u"申请编号"_s, u"申请日期"_s, u"需要日期"_s, u"申请部门"_s, u"申请原因"_s,
                                 u"申请人"_s, u"填单人"_s, u"备注"_s})
        fields << HeaderField::readOnly(label);
    // Index 4 is 申请原因, which spans two cells.
    fields[4].spans(2);
    m_header = new DocumentHeader<OtherRequest>(this, box, fields);
    bindHeader(*m_header);
    m_header->bind(u"申请编号"_s, &OtherRequest::number).bind(u"申请日期"_s, &OtherRequest::date);
    body()->addWidget(box);

    m_approve = new QCheckBox(u"通过标志"_s, this);
    m_remark = new QLineEdit(this);
    body()->addLayout(decisionRow(this, m_approve, m_remark));
    registerField(u"审批意见"_s, m_remark);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"SubTable"_s);
    m_grid->setPrompts(&ctx.prompts());
    using L = OtherRequestLine;
    m_lines.add(GridColumn::text(u"物料描述"_s, {}, 160), &L::description)
        .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
        .add(GridColumn::number(u"申请数量"_s, {}, u"##0.000"_s), &L::requested)
        .add(GridColumn::number(u"审批数量"_s, {}, u"##0.000"_s).setEditable(), &L::approved)
        .add(GridColumn::number(u"单价"_s, {}, u"##0.0000"_s), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"##0.00"_s, true), [](const L& l) { return l.amount(); })
        .add(GridColumn::number(u"实有库存"_s, {}, u"##0.000"_s), &L::stock)
        .add(GridColumn::text(u"备注"_s, {}, 160), &L::remark)
        .add(GridColumn::text(u"物料编号"_s).setVisible(false), &L::material)
        .add(GridColumn::text(u"规格"_s).setVisible(false), &L::size);
    m_lines.bind(this, m_grid);
    m_grid->setFooterLabel(u"合 计"_s);
    body()->addWidget(m_grid, 1);
    // The approver takes a line out with Delete or the grid's context menu.
    connect(m_grid, &DataGrid::deletePressed, this, [this] { guarded([this] { removeLine(); }); });
    // The same removal is offered on the grid's context menu through an action.
    auto* remove = new QAction(u"删除"_s, m_grid->view());
    connect(remove, &QAction::triggered, this, [this] { guarded([this] { removeLine(); }); });
    m_grid->view()->addAction(remove);
    m_grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The grid says what the approver may do whenever it is pointed at or entered.
    setUsageHint(gridHint());
    // The view receives focus events while mouse enter events arrive at its viewport, so both are
    // filtered.
    m_grid->view()->installEventFilter(this);
    m_grid->view()->viewport()->installEventFilter(this);

    addButton(u"保存"_s, [this] { save(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
    installEnterNavigation();
}

bool OtherRequestApprovalWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_grid->view() && event->type() == QEvent::FocusIn) ||
        (watched == m_grid->view()->viewport() && event->type() == QEvent::Enter))
        showHint(gridHint());
    return DataWindow::eventFilter(watched, event);
}

bool OtherRequestApprovalWindow::openRequest(const QString& number) {
    const std::optional<OtherRequest> r = m_service.load(number);
    if (!r) {
        // A request that cannot be loaded clears m_number, which makes save do nothing, and the
        // window closes.
        m_number.clear();
        ctx().prompts().message(goneMessage());
        closeWindow();
        return false;
    }
    m_number = number;
    m_header->write(*r);
    m_approve->setChecked(r->approved);
    m_remark->setText(r->approvalRemark);
    m_lines.setLines(r->lines);
    return true;
}

void OtherRequestApprovalWindow::removeLine() {
    RowModel* m = m_grid->model();
    if (m->rowCount() == 0) return;
    // With no current row the last line is removed.
    const int row = m_grid->currentRow();
    m->removeRow(row < 0 ? m->rowCount() - 1 : row);
}

// Not ticked: a refusal, which needs a remark and leaves the window open.
// Ticked: the approval with the lines as shown; a failure leaves the window
// open with its message, success closes it.
void OtherRequestApprovalWindow::save() {
    // Nothing is saved before a request has been opened.
    if (m_number.isEmpty()) return;
    // Open cell edits are committed so the approved quantities read from the lines are the ones
    // typed.
    m_grid->commitEdits();
    if (!m_approve->isChecked()) {
        if (accept(m_service.refuse(m_number, m_remark->text()))) emit decided(m_number);
        return;
    }
    if (!accept(m_service.approve(m_number, m_remark->text(), m_lines.lines()))) return;
    emit decided(m_number);
    ctx().prompts().message(OtherRequestService::approvedMessage());
    closeWindow();
}

} // namespace tarvik
