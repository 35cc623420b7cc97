/*
 * Builds the goods-receipt window for entry and display, the receipt query window, and a picker
 * that lists whatever rows a service function returns. The receipt window binds header fields and
 * grid columns to GoodsReceipt and ReceiptLine through DocumentHeader and LineBinding. The receipt
 * type read from the type combo decides which columns show, whether the department button works
 * and, for new notes, whether payment is forced to 即结. A source pick loads a whole document
 * through fill, while party picks fill only the 交库单位 lookup. The m_partyTyped flag is shared by
 * the edit signal, the pickers and partyLeft, so a provider lookup runs only after a name was
 * typed by hand.
 */
#include "warehouse/ui/ReceiptWindows.h"

#include "core/Rights.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTag = u"入库单录入"_s;
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kProviderPicker = u"Pub_ListProviderForm"_s;
const QString kDeptPicker = u"Pub_ListDeptForm"_s;
const QString kTable = u"Lib_入库单主表"_s;

// The type combo shows the names but carries the codes, both filled in the order receiptTypes
// gives the pairs, so index i of names matches index i of codes.
QList<HeaderField> headerFields(const GoodsReceiptService& service) {
    QStringList names, codes;
    for (const auto& [code, name] : service.receiptTypes()) {
        codes << code;
        names << name;
    }
    return {HeaderField::combo(u"入库类型："_s, names, codes),
            HeaderField::text(u"对应单号："_s, kTable).withButton(u"…"_s),
            HeaderField::combo(u"支付方式："_s, GoodsReceiptService::paymentModes()),
            HeaderField::lookup(u"交库单位："_s).typedIn().withButton(u"部门"_s).spans(2),
            HeaderField::readOnly(u"金额合计："_s),
            HeaderField::text(u"质检员："_s, kTable),
            HeaderField::text(u"仓管员："_s, kTable),
            HeaderField::text(u"备注："_s, kTable)};
}

} // namespace

// --------------------------------------------------------------- the receipt

ReceiptWindow::ReceiptWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    using R = GoodsReceipt;
    m_header = new DocumentHeader<R>(this, headerArea(), headerFields(m_service));
    // The type first: choosing it may set the payment, which the document then gives.
    m_header->bind(u"入库类型"_s, &R::typeName).bindCode(u"入库类型"_s, &R::typeCode)
        .bind(u"对应单号"_s, &R::refNo)
        .bind(u"交库单位"_s, &R::partyName).bindCode(u"交库单位"_s, &R::partyCode)
        .bind(u"支付方式"_s, &R::payment)
        .bind(u"质检员"_s, &R::inspector)
        .bind(u"仓管员"_s, &R::storekeeper)
        .bind(u"备注"_s, &R::remark);
    using L = ReceiptLine;
    // 金额合计 and 费用金额 are computed from each line rather than stored, so editing 入库数量, 单价 or 费用单价
    // changes them at once; the hidden 仓库编号 and 已入数量 columns carry their values through the grid
    // without being shown.
    m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material, u"物料编号"_s)
        .add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name, u"物料描述"_s)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size, u"规格"_s)
        .add(GridColumn::text(u"单据单位"_s, u"单位"_s, 50), &L::unit, u"单位"_s)
        .add(GridColumn::number(u"采购数量"_s, {}, u"0.###"_s), &L::ordered)
        .add(GridColumn::number(u"入库数量"_s, {}, u"0.###"_s, true).setEditable(), &L::quantity)
        .add(GridColumn::number(u"单价"_s, {}, u"0.00####"_s).setEditable(), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true), [](const L& l) { return l.amount(); })
        .add(GridColumn::number(u"费用单价"_s, u"加工单价"_s, u"0.00####"_s).setEditable(), &L::feePrice)
        .computed(GridColumn::number(u"费用金额"_s, {}, u"0.00"_s, true), [](const L& l) { return l.feeAmount(); })
        .add(GridColumn::text(u"备注"_s, {}, 120).setEditable(), &L::remark)
        .add(GridColumn::text(u"仓库编号"_s).setVisible(false), &L::warehouse, u"仓库编号"_s)
        .add(GridColumn::number(u"已入数量"_s).setVisible(false), &L::arrived);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合 计"_s);
    // Lines are picked by hand for the types without a source; the same material may come twice.
    m_lines.setPicker(this, kMaterialPicker, {}, [this] { return type().linesByHand; });
    // The header total is the total of the whole gathered note, tied to the detail model passed
    // here; typeChanged also calls refreshTotal after showing or hiding columns.
    m_header->showTotal(u"金额合计"_s, detail()->model(), [this] { return gather().total(); });

    // Without the 全查 right prices and amounts stay hidden, and the printout
    // uses the layout without them.
    m_showAmounts = canSeeAll(ctx, mode == Mode::Entry ? GoodsReceiptService::entryFunction()
                                                       : GoodsReceiptService::findFunction());
    // Without the right the header total field is hidden as well as the grid columns, which
    // typeChanged hides on each type change.
    m_header->setFieldVisible(u"金额合计"_s, m_showAmounts);

    LookupEdit* party = m_header->lookup(u"交库单位"_s);
    // Any change of type reruns typeChanged, so the columns, the department button and the payment
    // always follow the combo.
    connect(m_header->combo(u"入库类型"_s), &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    // On 交库单位 the pick opens the provider list while the button opens the department list; both on
    // 对应单号 open the source list of the current type.
    m_header->onPick(u"对应单号"_s, [this] { pickSource(); });
    m_header->onButton(u"对应单号"_s, [this] { pickSource(); });
    m_header->onPick(u"交库单位"_s, [this] { pickProvider(); });
    m_header->onButton(u"交库单位"_s, [this] { pickDepartment(); });
    // textEdited fires only on edits by the user, not on setText or setLookup, so the flag marks a
    // name typed by hand.
    connect(party, &QLineEdit::textEdited, this, [this] { m_partyTyped = true; });
    // The lookup on leaving the field runs inside guarded.
    connect(party, &QLineEdit::editingFinished, this, [this] { guarded([this] { partyLeft(); }); });

    // Entry gets the full standard buttons and the saved message; display gets only print and
    // exit.
    if (mode == Mode::Entry) {
        texts().saved = GoodsReceiptService::savedMessage();
        addStandardButtons();
        setUsageHint(GoodsReceiptService::usageHint());
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    // clearHeader and then typeChanged so the columns and button already match the first type
    // before the window shows.
    installEnterNavigation();
    clearHeader();
    typeChanged();
}

// The row of the type table for the chosen type; a type the table does not
// hold behaves as one without a source, lines or party of its own.
const ReceiptType& ReceiptWindow::type() const {
    // A static default ReceiptType, so the returned reference stays valid for a type name the
    // table does not hold.
    static const ReceiptType none;
    const ReceiptType* t = receiptType(m_header->text(u"入库类型"_s));
    return t ? *t : none;
}

void ReceiptWindow::selectType(const QString& name) { m_header->setText(u"入库类型"_s, name); }

QWidget* ReceiptWindow::firstInput() const { return m_header->widget(u"入库类型"_s); }

QString ReceiptWindow::previewNumber() {
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

// The payment combo is re-enabled because partyLeft may have locked it for an unknown provider.
void ReceiptWindow::clearHeader() {
    m_header->clear();
    m_partyTyped = false;
    m_header->combo(u"支付方式"_s)->setEnabled(true);
}

void ReceiptWindow::beginNew() {
    // typeChanged is called directly because setCurrentIndex(0) emits no currentIndexChanged when
    // index 0 is already current.
    m_header->combo(u"入库类型"_s)->setCurrentIndex(0);
    typeChanged();
}

// Shows the columns of the chosen type and fixes the payment of the types
// that are settled at once.
void ReceiptWindow::typeChanged() {
    const ReceiptType& t = type();
    m_lines.setColumnHidden(u"采购数量"_s, !t.showsOrdered);
    m_lines.setColumnHidden(u"费用单价"_s, !t.feeTotal);
    m_lines.setColumnHidden(u"费用金额"_s, !t.feeTotal);
    m_lines.setColumnHidden(u"单价"_s, !m_showAmounts);
    m_lines.setColumnHidden(u"金额合计"_s, !m_showAmounts);
    m_header->button(u"交库单位"_s)->setEnabled(t.party == ReceiptParty::Department);
    // Only a new note gets 即结, so a displayed note keeps the payment it was stored with.
    if (isNew() && t.settledAtOnce) m_header->setText(u"支付方式"_s, u"即结"_s);
    m_header->refreshTotal();
}

// A typed name is looked up among the providers: an unknown one can only be
// settled at once.
void ReceiptWindow::partyLeft() {
    // The flag is cleared before the lookup, so when editingFinished has already run it, the call
    // from saveDocument returns here and does not look up or prompt again.
    if (!isNew() || !m_partyTyped) return;
    m_partyTyped = false;
    const QString name = m_header->text(u"交库单位"_s);
    // An empty name, or a type that does not look up providers, leaves the party and payment as
    // they are.
    if (name.isEmpty() || !type().looksUpProvider) return;
    QComboBox* payment = m_header->combo(u"支付方式"_s);
    // A known provider gets its code and an unlocked payment; an unknown one loses any code and
    // payment is set to 即结 and locked until the header is cleared, refilled or a provider picked.
    if (const std::optional<QString> code = m_service.providerByName(name)) {
        m_header->lookup(u"交库单位"_s)->setIdStr(*code);
        payment->setEnabled(true);
        return;
    }
    m_header->lookup(u"交库单位"_s)->setIdStr(QString());
    payment->setCurrentText(u"即结"_s);
    payment->setEnabled(false);
    ctx().prompts().message(u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s);
}

// The party comes from the source, so the typed flag is reset and payment unlocked.
void ReceiptWindow::fill(const GoodsReceipt& s) {
    m_header->write(s, true);
    m_partyTyped = false;
    m_header->combo(u"支付方式"_s)->setEnabled(true);
    m_lines.setLines(s.lines);
}

void ReceiptWindow::pickSource() {
    if (!isNew()) return;
    const ReceiptType& t = type();
    // Types without a source picker ignore the pick; a type whose sources are not available only
    // shows its own message.
    if (t.sourcePicker.isEmpty()) return;
    if (!m_service.sourceAvailable(t)) {
        ctx().prompts().message(t.noSourceMessage);
        return;
    }
    // The first column of the picked row is the source number; a failed load returns its status
    // and leaves the note unchanged.
    openPicker(t.sourcePicker, kTag, [this, &t](const RowModel& rows, int row) -> Result {
        ResultOf<GoodsReceipt> s = m_service.fromSource(t, rows.value(row, 0).toString());
        if (!s) return s.status();
        fill(s.value());
        return Result::ok();
    });
}

// Refused on a stored note; a material number the service does not know fails with a message
// naming that number.
Result ReceiptWindow::addMaterial(const QString& material) {
    if (!isNew()) return Result::fail(texts().saveWithoutNew);
    const std::optional<ReceiptLine> l = m_service.materialLine(material);
    if (!l) return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material));
    m_lines.append(*l);
    return Result::ok();
}

void ReceiptWindow::pickProvider() {
    if (!isNew()) return;
    m_partyTyped = false;
    // The picked code and name come from the named columns; the flag is cleared after setting them
    // so leaving the field does not look up the picked name again.
    openPicker(kProviderPicker, kTag, [this](const RowModel& rows, int row) {
        m_header->setLookup(u"交库单位"_s, rows.value(row, u"供应商编号"_s).toString(),
                            rows.value(row, u"供应商名称"_s).toString());
        m_partyTyped = false;
        m_header->combo(u"支付方式"_s)->setEnabled(true);
        return Result::ok();
    });
}

void ReceiptWindow::pickDepartment() {
    // Matches the button, which typeChanged enables only for department types.
    if (!isNew() || type().party != ReceiptParty::Department) return;
    m_partyTyped = false;
    openPicker(kDeptPicker, kTag, into(m_header->lookup(u"交库单位"_s), u"部门编号"_s, u"部门名称"_s));
}

// The date comes from the date edit, the header fields through their bindings and the lines from
// the grid.
GoodsReceipt ReceiptWindow::gather() const {
    GoodsReceipt r;
    r.date = dateEdit()->date();
    m_header->read(r);
    r.lines = m_lines.lines();
    return r;
}

ResultOf<QString> ReceiptWindow::saveDocument() {
    // Resolves a typed but unconfirmed provider first, so an unknown one is saved with 即结 even
    // when the field was never left.
    partyLeft();
    return m_service.save(gather());
}

void ReceiptWindow::print() {
    // A new note has no stored number to print; m_showAmounts picks the layout with or without
    // amounts.
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), documentNo(), m_showAmounts), ctx().prompts());
}

// A note no longer found shows the message and returns false without touching the window.
bool ReceiptWindow::showReceipt(const QString& number) {
    const std::optional<GoodsReceipt> r = m_service.load(number);
    if (!r) {
        ctx().prompts().message(u"该入库单已不存在, 请重新查询!"_s);
        return false;
    }
    setNumber(r->number);
    dateEdit()->setDate(r->date);
    m_header->write(*r);
    m_lines.setLines(r->lines);
    // Runs after the header is written so the columns and department button follow the stored
    // type.
    typeChanged();
    return true;
}

// ------------------------------------------------------------------ the query

ReceiptFindWindow::ReceiptFindWindow(AppContext& ctx, QWidget* parent)
    : NoteFindWindow(ctx,
                     {GoodsReceiptService::criteriaColumns(),
                      {GridColumn::text(u"入库单号"_s, {}, 130), GridColumn::date(u"日期"_s),
                       GridColumn::text(u"交库单位"_s, {}, 160), GridColumn::text(u"类型名称"_s),
                       GridColumn::text(u"对应单号"_s, {}, 130), GridColumn::text(u"备注"_s, {}, 160),
                       GridColumn::text(u"制单员"_s)},
                      u"Lib_ShowInLibNoteForm"_s,
                      [](const AppContext& c, const QString& column, const QString& text, const QDate& from,
                         const QDate& to) { return GoodsReceiptService(c).find({column, text, from, to}); }},
                     parent) {}

// ---------------------------------------------------------- source pickers

ServicePicker::ServicePicker(AppContext& ctx, const QString& caption, const QString& searchLabel, Lister lister,
                             const QStringList& knownTags, const QString& emptyMessage, QWidget* parent)
    : PickerWindow(ctx, parent), m_lister(std::move(lister)) {
    setWindowTitle(caption);
    // The search column combo holds one entry, the label serving as both text and data.
    m_column->addItem(searchLabel, searchLabel);
    setKnownTags(knownTags);
    setEmptyChooseMessage(emptyMessage);
}

void ServicePicker::list(const QString& condition) {
    // An empty condition falls back to the trimmed search text.
    const DocumentRows rows = m_lister(ctx(), condition.isEmpty() ? m_search->text().trimmed() : condition);
    // Flags read 是/否; numbers and dates show as such (right-aligned,
    // never cut), by the values listed.
    static const QRegularExpression dateText(u"^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2})?)?"_s);
    QList<GridColumn> cols;
    for (int i = 0; i < rows.columns.size(); ++i) {
        // Each column's kind is judged from its first non-null value; a column that is null in
        // every row gets an invalid QVariant and becomes a text column of width 110.
        QVariant first;
        for (const QVariantList& r : rows.rows)
            if (!r.value(i).isNull()) {
                first = r.value(i);
                break;
            }
        const int type = first.metaType().id();
        const QString& c = rows.columns[i];
        // A name ending in 标志 wins over the value type; a string counts as a date when it begins
        // with four digits, a dash, two digits, a dash and two digits, optionally followed by a
        // time.
        if (c.endsWith(u"标志"_s)) cols << GridColumn::flag(c);
        else if (type == QMetaType::QDate || type == QMetaType::QDateTime ||
                 (type == QMetaType::QString && dateText.match(first.toString()).hasMatch()))
            cols << GridColumn::date(c);
        else if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
            cols << GridColumn::number(c, {}, QString());
        else cols << GridColumn::text(c, {}, 110);
    }
    // Each column's signature joins name, format and the numeric flag; the grid's columns are
    // reset only when these signatures differ, so repeating a search with the same shape of rows
    // keeps the columns as they are.
    const auto names = [](const QList<GridColumn>& list) {
        QStringList out;
        for (const GridColumn& c : list) out << c.name + c.format + QString::number(c.numeric);
        return out;
    };
    if (names(m_grid->model()->columns()) != names(cols)) m_grid->setColumns(cols);
    m_grid->model()->setRows(rows.rows, rows.columns);
    // The first row is selected whenever the list is not empty.
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
}

} // namespace tarvik
