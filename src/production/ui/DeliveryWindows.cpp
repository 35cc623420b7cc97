/*
 * Builds the production delivery windows: the delivery note window (entry, edit and read-only show
 * modes), the note list used to find, change, delete and export notes, a reminder of orders due
 * for delivery, and a finished-goods stock query by client. Each window is a DocumentWindow or
 * QueryWindow that collects input, calls a DeliveryService for data and saves, and puts the
 * returned rows in a DataGrid. The list window in edit mode opens the note window through the
 * host, passes it a callback, and gets the saved number back to re-query and reselect that row. On
 * a new note, the client must be resolved to a code before lines can be picked: by the picker, or
 * by a typed name looked up when the field is left.
 */
#include "production/ui/DeliveryWindows.h"

#include "core/Rounding.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"
#include "production/ui/OrderOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTable = u"Pro_生产送货单主表"_s;
const QString kClientPicker = u"Pub_ListClientForm"_s;
const QString kEmployeePicker = u"Pub_ListEmployeeInfoForm"_s;
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kOrderPicker = u"Pro_ListProductNoteForm"_s;
const QString kClientTag = u"送货单录入"_s;
// The same tag is used for the material picker when delivering without an order.
const QString kLineTag = u"生产送货录入"_s; // the order picker offers the client's orders open for delivery
const QString kNothingToShow = u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s;
// Display pattern given to GridColumn::number for every quantity column in these windows.
const QString kQty = u"0.###"_s;

// Quantity columns are 80 wide and show kQty; sum asks the grid to total the column in its footer.
GridColumn qty(const QString& name, bool sum = false, const QString& title = {}) {
    return GridColumn::number(name, title, kQty, sum, 80);
}

// A date as the backends return it: a date-time, or text beginning with the date.
QDate dayOf(const QVariant& v) {
    // Checked in this order: a date-time gives its date part, a date is used as is.
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    // Otherwise only the first ten characters are parsed as an ISO date, so a time part after the
    // date is ignored. Text that does not parse gives an invalid QDate, which callers must check.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// ------------------------------------------------------------- the note

DeliveryWindow::DeliveryWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    using N = DeliveryNote;
    // The client field can be typed into as well as picked, and both it and the remark span two
    // header cells.
    m_header = new DocumentHeader<N>(this, headerArea(),
                                     {HeaderField::lookup(u"客户名称："_s).typedIn().spans(2),
                                      HeaderField::text(u"送货人："_s, kTable), HeaderField::combo(u"支付方式："_s, {}),
                                      HeaderField::text(u"备  注："_s, kTable, u"备注"_s).spans(2)});
    m_header->bind(u"客户名称"_s, &N::clientName).bindCode(u"客户名称"_s, &N::clientCode)
        .bind(u"送货人"_s, &N::deliveredBy)
        .bind(u"备注"_s, &N::remark);
    // "待付" is offered; "即结" may be typed.
    QComboBox* payment = m_header->combo(u"支付方式"_s);
    // Editable so that a mode not in the list can be typed; gather() reads the trimmed text, not
    // the index.
    payment->setEditable(true);
    payment->addItems(DeliveryService::paymentModes());

    // The issue at the same time is always on here; the choice of layout
    // stays open after the save, for printing.
    auto* options = new QWidget(this);
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    // The checkbox is shown checked and cannot be unchecked; the user only sees that the issue is
    // done at the same time.
    m_issue = new QCheckBox(u"同步出库"_s, options);
    m_issue->setObjectName(u"同步出库"_s);
    m_issue->setChecked(true);
    m_issue->setEnabled(false);
    m_withoutOrder = new QCheckBox(u"无订单送货"_s, options);
    m_withoutOrder->setObjectName(u"无订单送货"_s);
    row->addWidget(m_issue);
    row->addWidget(m_withoutOrder);
    row->addSpacing(24);
    auto* layouts = new QGroupBox(u"打印格式"_s, options);
    auto* layoutRow = new QHBoxLayout(layouts);
    // One radio button per print choice, named and labelled by the choice; printChoice() and
    // chosenLayout() find them by their text.
    for (const QString& name : DeliveryService::printChoices()) {
        auto* b = new QRadioButton(name, layouts);
        b->setObjectName(name);
        layoutRow->addWidget(b);
        m_layouts << b;
    }
    // The first choice is the default. chosenLayout() falls back to it when none is checked.
    m_layouts.first()->setChecked(true);
    row->addWidget(layouts);
    row->addStretch();
    // The options row is placed directly above the line grid.
    body()->insertWidget(body()->indexOf(detail()), options);
    // Only new notes show the two checkboxes; edit and show modes keep just the layout choice.
    m_issue->setVisible(mode == Mode::Entry);
    m_withoutOrder->setVisible(mode == Mode::Entry);

    // The base window's generic number and date labels are renamed by matching their text, because
    // the labels are created by DocumentWindow.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->text() == u"单号："_s) label->setText(u"送货单号："_s);
        else if (label->text() == u"日期："_s) label->setText(u"送货日期："_s);
    }

    using L = DeliveryLine;
    m_lines.add(GridColumn::text(u"客户订单号"_s, {}, 100).setEditable(), &L::customerOrderNo)
        .add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name)
        .add(GridColumn::text(u"规格"_s, {}, 100).setEditable(), &L::size)
        .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
        .add(qty(u"订单数量"_s), &L::ordered)
        .add(GridColumn::number(u"送货数量"_s, {}, kQty, true).setEditable(), &L::quantity)
        .add(GridColumn::number(u"送货单价"_s, {}, u"0.00000"_s).setEditable(), &L::billPrice)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true), [](const L& l) { return l.billAmount(); })
        .add(GridColumn::number(u"总重量"_s, u"总重量(KG)"_s, kQty, true).setEditable(), &L::weight)
        .add(qty(u"已送数量"_s), &L::delivered)
        .add(qty(u"库存数量"_s), &L::stock)
        .add(GridColumn::text(u"备注"_s, u"备注(件数)"_s, 100).setEditable(), &L::remark)
        .add(GridColumn::text(u"生产单号"_s, {}, 120), &L::order)
        .add(GridColumn::text(u"物料编号"_s).setVisible(false), &L::material)
        .add(GridColumn::number(u"应收单价"_s, {}, u"0.00000"_s).setVisible(false), &L::receivablePrice)
        .computed(GridColumn::number(u"应收金额"_s).setVisible(false), [](const L& l) { return l.receivableAmount(); })
        .add(GridColumn::text(u"仓库编号"_s).setVisible(false), &L::warehouse)
        .add(GridColumn::text(u"客户图号"_s).setVisible(false), &L::drawingNo);
    m_lines.bind(this);
    // These columns are already declared invisible; they are hidden again on the bound grid view
    // after bind().
    for (const QString& c : {u"物料编号"_s, u"应收单价"_s, u"应收金额"_s, u"仓库编号"_s, u"客户图号"_s})
        m_lines.setColumnHidden(c, true);
    // Ordered, delivered and stock quantities only help while choosing what to deliver, so they
    // are hidden outside entry.
    if (mode != Mode::Entry)
        for (const QString& c : {u"订单数量"_s, u"已送数量"_s, u"库存数量"_s}) m_lines.setColumnHidden(c, true);
    detail()->setFooterLabel(u"合 计"_s);
    detail()->setEnterMovesAcrossColumns(true);
    // A line to deliver beyond the stock on hand is painted red.
    if (mode == Mode::Entry)
        detail()->model()->setRowTextColour([](const RowModel& m, int r) {
            // Both sides are rounded before comparing, so values that differ only by floating
            // residue are not painted red. For example, 10 to deliver against 10 in stock keeps
            // the default colour, 10.5 against 10 is red.
            return roundQty(m.value(r, u"送货数量"_s).toDouble()) > roundQty(m.value(r, u"库存数量"_s).toDouble())
                       ? QColor(Qt::red)
                       : QColor();
        });
    setLineAdder([this] { pickLines(); });
    connect(detail(), &DataGrid::deletePressed, this, [this] { onDeleteLine(); });
    // The filter sends focus back to the client while the note is new and has no client name (see
    // eventFilter).
    detail()->view()->installEventFilter(this);

    LookupEdit* client = clientEdit();
    m_header->onPick(u"客户名称"_s, [this] { pickClient(); });
    // textEdited fires only on user typing, not on setText, so a name set by the picker does not
    // mark the client as typed.
    connect(client, &QLineEdit::textEdited, this, [this] { m_clientTyped = true; });
    // Leaving the field resolves a typed name to a client code through clientLeft().
    connect(client, &QLineEdit::editingFinished, this, [this] { guarded([this] { clientLeft(); }); });
    m_header->onPick(u"送货人"_s, [this] {
        // The sender can be changed only while the note is open for entry or change. The picker's
        // tag depends on the mode.
        if (isNew())
            openPicker(kEmployeePicker, m_mode == Mode::Entry ? kClientTag : u"送货单修改"_s, [this](const RowModel& rows, int r) {
                m_header->setText(u"送货人"_s, rows.value(r, u"员工姓名"_s).toString());
                return Result::ok();
            });
    });

    if (mode == Mode::Entry) {
        texts().newWhileNew = u"您已经新建了一份生产送货单,还没有保存, 请先进行保存再进行新建!"_s;
        texts().saveWithoutNew = u"请新建一张送货单再保存！"_s;
        texts().saved = DeliveryService::savedMessage();
        // Entry offers new, save, print, cancel and exit; edit has no new or cancel; show mode can
        // only print and exit.
        addStandardButtons({u"新建"_s});
        addButton(u"保存"_s, [this] { save(); });
        addStandardButtons({u"打印"_s, u"取消"_s, u"退出"_s});
    } else if (mode == Mode::Edit) {
        texts().saveWithoutNew = u"本送货单已保存过！"_s;
        texts().saved = DeliveryService::modifiedMessage();
        addButton(u"保存"_s, [this] { save(); });
        addStandardButtons({u"打印"_s, u"退出"_s});
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    // Starts with an empty header whose sender is the logged-in operator.
    clearHeader();
}

LookupEdit* DeliveryWindow::clientEdit() const { return m_header->lookup(u"客户名称"_s); }

QRadioButton* DeliveryWindow::printChoice(const QString& name) const {
    // Returns null when no layout button has that text.
    for (QRadioButton* b : m_layouts)
        if (b->text() == name) return b;
    return nullptr;
}

QString DeliveryWindow::chosenLayout() const {
    for (QRadioButton* b : m_layouts)
        if (b->isChecked()) return b->text();
    return m_layouts.first()->text();
}

QWidget* DeliveryWindow::firstInput() const { return clientEdit(); }

QString DeliveryWindow::previewNumber() {
    // Only entry shows a preview of the next number, taken from the service for today; other modes
    // show none.
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void DeliveryWindow::clearHeader() {
    m_header->clear();
    m_header->setText(u"送货人"_s, ctx().operatorName());
    // Cleared so a name left from the previous note is not looked up again.
    m_clientTyped = false;
}

// Entering the lines before a client is named sends the user back to it.
bool DeliveryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == detail()->view() && event->type() == QEvent::FocusIn && isNew() &&
        m_header->text(u"客户名称"_s).isEmpty()) {
        clientEdit()->setFocus();
        ctx().prompts().message(u"请先输入或选择客户名称, 再进行选择生产单!"_s);
        // Returning false lets the focus event reach the view; focus has already moved back to the
        // client by then.
        return false;
    }
    return DocumentWindow::eventFilter(watched, event);
}

// A typed client name is looked up among the organisation's clients.
void DeliveryWindow::clientLeft() {
    // Nothing is done unless the note is new and the user typed in the client since the last
    // lookup. The flag is reset first so a second call does not query again.
    if (!isNew() || !m_clientTyped) return;
    m_clientTyped = false;
    const QString name = m_header->text(u"客户名称"_s);
    // An empty name, or a name the service does not find, leaves the client with an empty code.
    // pickLines() then refuses to add lines, while the typed name stays visible.
    const std::optional<QString> code = name.isEmpty() ? std::nullopt : m_service.clientByName(name);
    clientEdit()->setIdStr(code.value_or(QString()));
}

void DeliveryWindow::pickClient() {
    if (!isNew()) return;
    openPicker(kClientPicker, kClientTag, [this](const RowModel& rows, int r) {
        m_header->setLookup(u"客户名称"_s, rows.value(r, u"客户编号"_s).toString(),
                            rows.value(r, u"客户名称"_s).toString());
        // The picked row sets both code and name, so there is nothing left to look up when the
        // field is left.
        m_clientTyped = false;
        return Result::ok();
    });
}

QStringList DeliveryWindow::ordersOnNote() const {
    QStringList out;
    // Lines without a production order, such as lines added without an order, are left out.
    for (const DeliveryLine& l : m_lines.lines())
        if (!l.order.isEmpty()) out << l.order;
    return out;
}

// The grid's add gestures: the client's orders open for delivery, or the
// materials when delivering without an order.
void DeliveryWindow::pickLines() {
    // Resolves a name typed but not yet left, so the code checked next is current.
    clientLeft();
    const QString client = m_header->code(u"客户名称"_s);
    if (client.isEmpty()) {
        ctx().prompts().message(u"请先选择对应的客户信息, 然后再选单进行送货!"_s);
        return;
    }
    // The material picker is used only in entry mode with the checkbox ticked; in every other case
    // the client's orders are offered.
    if (m_mode == Mode::Entry && m_withoutOrder->isChecked()) {
        // The true argument lets one pick add several rows; each row is turned into a line by the
        // service and appended. A failed row's status is returned to the picker.
        openPicker(kMaterialPicker, kLineTag, [this](const RowModel& rows, int r) -> Result {
            const ResultOf<DeliveryLine> l = m_service.materialLine(rows.value(r, u"物料编号"_s).toString());
            if (!l) return l.status();
            m_lines.append(l.value());
            return Result::ok();
        }, true);
        return;
    }
    openPicker(kOrderPicker, kLineTag, [this](const RowModel& rows, int r) -> Result {
        // The orders already on the note go with each request, and so does the client, which
        // filters the picker.
        const ResultOf<DeliveryLine> l = m_service.orderLine(rows.value(r, u"生产单号"_s).toString(), ordersOnNote());
        if (!l) return l.status();
        m_lines.append(l.value());
        return Result::ok();
    }, true, client);
}

DeliveryNote DeliveryWindow::gather() const {
    DeliveryNote n;
    m_header->read(n);
    // A new note is sent without a number; the service gives one and save() returns it. A changed
    // note keeps its shown number.
    n.number = m_mode == Mode::Entry ? QString() : documentNo();
    n.date = dateEdit()->date();
    n.payment = m_header->combo(u"支付方式"_s)->currentText().trimmed();
    n.lines = m_lines.lines();
    return n;
}

// 保存: every line named, and a line without an amount confirmed, before
// the note goes to the service.
void DeliveryWindow::save() {
    if (isNew()) {
        // Commits an open cell edit first, so the checks below see the value being typed.
        detail()->commitEdits();
        const QList<DeliveryLine> lines = m_lines.lines();
        for (const DeliveryLine& l : lines)
            if (l.name.trimmed().isEmpty()) {
                accept(Result::fail(u"没有物料名称, 不能保存出库!"_s, u"物料名称"_s));
                return;
            }
        // Each line whose bill amount is zero asks again. Declining any of them stops the save
        // with nothing written. Only new notes are asked.
        if (m_mode == Mode::Entry)
            for (const DeliveryLine& l : lines)
                if (l.billAmount() == 0 &&
                    !ctx().prompts().confirm(DeliveryService::zeroAmountQuestion(), u"系统提示"_s))
                    return;
    }
    onSave();
}

ResultOf<QString> DeliveryWindow::saveDocument() {
    // Resolves a typed client once more, in case the save was reached without leaving the client
    // field.
    clientLeft();
    const DeliveryNote note = gather();
    if (m_mode == Mode::Edit) {
        // A change keeps its number, so the shown number is returned once the service accepts it.
        const Result r = m_service.modify(note);
        if (!r) return r;
        return note.number;
    }
    return m_service.save(note);
}

void DeliveryWindow::afterSave() {
    // Only a change opened by editNote has a callback; it gets the note's number so the list can
    // refresh.
    if (m_mode == Mode::Edit && m_saved) m_saved(documentNo());
}

void DeliveryWindow::print() {
    if (documentNo().isEmpty()) {
        ctx().prompts().message(u"没有送货物品可打印!"_s);
        return;
    }
    // The report is printed in the layout checked at the moment of printing, which may differ from
    // the one at save time.
    showPrintResult(this, m_service.print(functionName(), documentNo(), chosenLayout()), ctx().prompts());
}

void DeliveryWindow::show(const DeliveryNote& n) {
    setNumber(n.number);
    dateEdit()->setDate(n.date);
    m_header->write(n);
    m_header->combo(u"支付方式"_s)->setCurrentText(n.payment);
    QList<DeliveryLine> lines = n.lines;
    // Read-only display groups lines by material number; stable_sort keeps the stored order among
    // lines of the same material. Other modes show lines in stored order.
    if (m_mode == Mode::Show)
        std::stable_sort(lines.begin(), lines.end(),
                         [](const DeliveryLine& a, const DeliveryLine& b) { return a.material < b.material; });
    m_lines.setLines(lines);
}

bool DeliveryWindow::showNote(const QString& number) {
    const std::optional<DeliveryNote> n = m_service.load(number);
    if (!n) {
        ctx().prompts().message(u"该送货单已不存在, 请重新查询!"_s);
        return false;
    }
    // An unsaved new note is cancelled before the loaded one replaces it.
    if (isNew()) onCancel();
    show(*n);
    return true;
}

bool DeliveryWindow::editNote(const QString& number, std::function<void(const QString&)> saved) {
    const std::optional<DeliveryNote> n = m_service.load(number);
    if (!n) {
        ctx().prompts().message(u"该送货单已不存在, 请重新查询!"_s);
        return false;
    }
    // Stored before the note is opened, so afterSave of this change reaches the caller.
    m_saved = std::move(saved);
    if (isNew()) onCancel();
    onNew(); // opens the note for change
    show(*n);
    return true;
}

// ------------------------------------------------------------------ lists

DeliveryListWindow::DeliveryListWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : QueryWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    criteriaArea()->setTitle(u"查询条件"_s);
    m_criteria = new CriteriaBar(this, {DeliveryService::criteriaColumns(), 0,
                                        ctx.today().addDays(mode == Mode::Edit ? -3 : -1), ctx.today()});
    result()->setColumns({GridColumn::text(u"送货单号"_s, {}, 130), GridColumn::date(u"日期"_s),
                          GridColumn::text(u"客户订单号"_s, {}, 100), GridColumn::text(u"客户名称"_s, {}, 150),
                          GridColumn::text(u"物料描述"_s, {}, 160), GridColumn::text(u"规格"_s, {}, 100),
                          qty(u"送货数量"_s, true), GridColumn::number(u"送货单价"_s, {}, u"0.00000"_s),
                          GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true), qty(u"总重量"_s, true, u"总重量(KG)"_s),
                          GridColumn::text(u"出库单号"_s, {}, 130), GridColumn::text(u"送货人"_s, {}, 70),
                          GridColumn::flag(u"出库标志"_s)});
    result()->setShowFooter(true);
    result()->setFooterLabel(u"合 计"_s);
    addStandardButtons({u"查询"_s});
    if (mode == Mode::Edit) {
        addButton(u"修改"_s, [this] { modify(); });
        addButton(u"删除"_s, [this] { remove(); });
        // Activating a row presses the button, so the confirmation in modify() still applies.
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"修改"_s); });
    } else {
        addButton(u"查看"_s, [this] { showSelected(); });
        addButton(u"导出"_s, [this] { exportList(); });
        connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
    }
    addStandardButtons({u"退出"_s});
    installEnterNavigation();
}

void DeliveryListWindow::runQuery() {
    const DataSet rows =
        m_service.list({m_criteria->column(), m_criteria->text(), m_criteria->from(), m_criteria->to()});
    result()->model()->setRows(rows.rows, rows.columns);
}

QString DeliveryListWindow::currentNumber() const {
    const RowModel* m = result()->model();
    // An empty result gives no number. With no current row, the first row is used.
    if (m->rowCount() == 0) return {};
    const int row = result()->currentRow();
    return m->value(row < 0 ? 0 : row, u"送货单号"_s).toString();
}

void DeliveryListWindow::refreshAt(const QString& number) {
    // The row is reselected only if the saved note is still in the new result; otherwise the
    // selection is left as the query sets it.
    guarded([this] { onQuery(); });
    const int row = result()->model()->findRow(u"送货单号"_s, number);
    if (row >= 0) result()->selectRow(row);
}

void DeliveryListWindow::modify() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以修改的送货单, 请先输入条件进行查询后再进行修改!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要修改选中的送货单吗？"_s, u"系统提示"_s) || !host()) return;
    auto* w = qobject_cast<DeliveryWindow*>(host()->openWindow(u"Pro_EditSendGoodsForm"_s, functionName()));
    if (!w) return;
    // The callback may run after this list is closed; the guarded pointer makes it do nothing
    // then.
    QPointer<DeliveryListWindow> self = this;
    // The modification reads the note again; its save refuses one received on meanwhile.
    if (!w->editNote(no, [self](const QString& number) {
            if (self) self->refreshAt(number);
        }))
        w->closeWindow();
}

void DeliveryListWindow::remove() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以删除的送货单, 请查询清楚!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要删除选中的送货单吗？"_s, u"系统提示"_s)) return;
    // The list is queried again only when the service reports that the delete succeeded.
    if (accept(m_service.remove(no))) onQuery();
}

void DeliveryListWindow::showSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(kNothingToShow);
        return;
    }
    if (!host()) return;
    // The display window is closed again when it cannot show the number.
    if (FunctionWindow* w = host()->openWindow(u"Pro_ShowGoodsForm"_s, functionName()); w && !w->showDocument(no))
        w->closeWindow();
}

void DeliveryListWindow::exportList() {
    // The export title includes the criterion, its text and the date range, so the file records
    // how the rows were chosen.
    exportGrid(*this, *result(),
               criteriaHeadings(u"(送货统计明细表)"_s, m_criteria->column(), m_criteria->text(), m_criteria->from(),
                                m_criteria->to()),
               u"送货统计明细表!"_s, u"请先进行统计，再导出Excel电子表格。"_s);
}

// --------------------------------------------------------------- reminder

DeliveryReminderWindow::DeliveryReminderWindow(AppContext& ctx, QWidget* parent)
    : QueryWindow(ctx, parent), m_service(ctx) {
    // The reminder has no criteria; the service decides which orders are due.
    criteriaArea()->hide();
    result()->setColumns({GridColumn::date(u"单据日期"_s), GridColumn::date(u"交货日期"_s),
                          GridColumn::text(u"订单编号"_s, {}, 100), GridColumn::text(u"生产单号"_s, {}, 120),
                          GridColumn::text(u"客户名称"_s, {}, 150), GridColumn::text(u"产品名称"_s, {}, 170),
                          qty(u"订单数量"_s), GridColumn::text(u"单位"_s, {}, 50), qty(u"入库数量"_s),
                          qty(u"已送数量"_s), GridColumn::text(u"材料状态"_s, {}, 60),
                          GridColumn::text(u"入库状态"_s, {}, 60), GridColumn::text(u"送货状态"_s, {}, 60),
                          GridColumn::text(u"制单员"_s, {}, 70)});
    // Late orders red on yellow, those due later black on light green, today's as the grid paints.
    const auto dueBy = [this](const RowModel& m, int r) {
        const QDate due = dayOf(m.value(r, u"交货日期"_s));
        const QDate today = this->ctx().today();
        // Gives -1 for a past delivery date, 1 for a later one, and 0 for today or a date that
        // cannot be read, so rows without a date keep the grid's default colours.
        return !due.isValid() || due == today ? 0 : due < today ? -1 : 1;
    };
    result()->model()->setRowColour([dueBy](const RowModel& m, int r) {
        const int d = dueBy(m, r);
        // Late rows get a yellow background, later ones light green (0x90, 0xEE, 0x90); today's
        // keep the grid's colour.
        return d < 0 ? QColor(Qt::yellow) : d > 0 ? QColor(0x90, 0xEE, 0x90) : QColor();
    });
    result()->model()->setRowTextColour([dueBy](const RowModel& m, int r) {
        const int d = dueBy(m, r);
        return d < 0 ? QColor(Qt::red) : d > 0 ? QColor(Qt::black) : QColor();
    });
    addButton(u"刷新"_s, [this] { onQuery(); });
    addButton(u"查看"_s, [this] { showSelected(); });
    addStandardButtons({u"退出"_s});
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
}

void DeliveryReminderWindow::runQuery() {
    const DataSet rows = m_service.dueOrders();
    result()->model()->setRows(rows.rows, rows.columns);
}

void DeliveryReminderWindow::showSelected() {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) {
        ctx().prompts().message(kNothingToShow);
        return;
    }
    // With no current row, the first order is shown.
    const int row = std::max(0, result()->currentRow());
    // The order is opened by its production number in display form (false).
    openOrderDisplay(*this, m->value(row, u"生产单号"_s).toString(), functionName(), false);
}

// ---------------------------------------------------------- finished goods

GoodsInfoWindow::GoodsInfoWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent), m_service(ctx) {
    auto* row = new QHBoxLayout(criteriaArea());
    m_client = new LookupEdit(criteriaArea());
    m_client->setObjectName(u"客户名称"_s);
    // Delete clears the lookup, and so both its name and its code.
    m_client->setClearWithDelete(true);
    row->addWidget(new QLabel(u"客户名称"_s, criteriaArea()));
    row->addWidget(m_client, 1);
    row->addStretch(1);
    // The field is registered under its caption so it can be found by that name.
    registerField(u"客户名称"_s, m_client);
    connect(m_client, &LookupEdit::pickRequested, this, [this] { guarded([this] { pickClient(); }); });
    // The filter lets Enter in the client run the query (see eventFilter).
    m_client->installEventFilter(this);
    result()->setColumns({GridColumn::text(u"物料编号"_s, {}, 100), GridColumn::text(u"物料描述"_s, {}, 180),
                          GridColumn::text(u"规格"_s, {}, 110), GridColumn::text(u"单位"_s, {}, 50),
                          GridColumn::number(u"实有库存"_s, {}, u"0.000"_s),
                          GridColumn::number(u"库存成本"_s, {}, u"0.00"_s, true)});
    result()->setShowFooter(true);
    addStandardButtons({u"查询"_s});
    addButton(u"导出"_s, [this] { exportList(); });
    addStandardButtons({u"退出"_s});
}

// Enter in the client runs the query.
bool GoodsInfoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { onQuery(); });
            // The key is consumed so it does not also go on to the window's Enter navigation.
            return true;
        }
    }
    return QueryWindow::eventFilter(watched, event);
}

void GoodsInfoWindow::pickClient() {
    // A pick fills the lookup with the client's code and name.
    openPicker(kClientPicker, u"客户成品查询"_s, into(m_client, u"客户编号"_s, u"客户名称"_s));
}

void GoodsInfoWindow::runQuery() {
    // A client text that is blank after trimming sends an empty code, so an id left behind a
    // cleared name is not used.
    const DataSet rows = m_service.finishedGoods(m_client->text().trimmed().isEmpty() ? QString() : m_client->idStr());
    result()->model()->setRows(rows.rows, rows.columns);
}

void GoodsInfoWindow::exportList() {
    // The heading is the typed client name followed by the list title; with no client it is just
    // the title.
    exportGrid(*this, *result(), standardHeadings(ctx(), m_client->text().trimmed() + u" 成品清单"_s),
               u"导出客户成品清单"_s, u"请先进行查询，再导出Excel电子表格。"_s);
}

} // namespace tarvik
