/*
 * Provides the goods issue window, for entry and for display, and the issue query window. Header
 * fields built from the service's issue types are bound to GoodsIssue members, and grid columns to
 * IssueLine. The chosen type row decides whether lines come from a source document or are picked
 * by hand, and which party pickers apply. Three fields carry state between handlers: m_linesType,
 * the type the lines were filled for; m_partyTyped, whether the party name was typed rather than
 * picked; and m_order, the source's production order. clearHeader resets all three. Saving gathers
 * date, header, order and lines and hands them to the service.
 */
#include "warehouse/ui/IssueWindows.h"

#include "core/Rights.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kTable = u"Lib_出库单主表"_s;
const QColor kShort(Qt::yellow);

// IssueParty::None and any other value give an empty name, which pickParty takes as having no
// picker.
QString pickerOf(IssueParty party) {
    switch (party) {
    case IssueParty::Department: return u"Pub_ListDeptForm"_s;
    case IssueParty::Customer: return u"Pub_ListClientForm"_s;
    case IssueParty::Supplier: return u"Pub_ListProviderForm"_s;
    case IssueParty::None: break;
    }
    return {};
}

QList<HeaderField> headerFields(const GoodsIssueService& service) {
    QStringList names, codes;
    // Codes and names are appended in step, so a combo index maps each shown name to its code.
    for (const auto& [code, name] : service.issueTypes()) {
        codes << code;
        names << name;
    }
    return {HeaderField::combo(u"出库类型："_s, names, codes),
            HeaderField::text(u"对应单号："_s, kTable).withButton(u"…"_s),
            HeaderField::readOnly(u"支付方式："_s),
            HeaderField::lookup(u"签收单位："_s).typedIn().withButton(u"部门"_s).spans(2),
            HeaderField::text(u"签收人："_s, kTable),
            HeaderField::text(u"仓管员："_s, kTable),
            HeaderField::text(u"备注："_s, kTable).spans(2)};
}

} // namespace

// ----------------------------------------------------------------- the issue

IssueWindow::IssueWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    // The number and the date read as the issue's own.
    for (QLabel* l : findChildren<QLabel*>()) {
        // Labels are matched by their exact text, so only labels reading "单号：" and "日期：" are
        // renamed.
        if (l->text() == u"单号："_s) l->setText(u"出库单号："_s);
        else if (l->text() == u"日期："_s) l->setText(u"单据日期："_s);
    }
    using D = GoodsIssue;
    m_header = new DocumentHeader<D>(this, headerArea(), headerFields(m_service));
    m_header->bind(u"出库类型"_s, &D::typeName).bindCode(u"出库类型"_s, &D::typeCode)
        .bind(u"对应单号"_s, &D::refNo)
        .bind(u"签收单位"_s, &D::partyName).bindCode(u"签收单位"_s, &D::partyCode)
        .bind(u"支付方式"_s, &D::payment)
        .bind(u"签收人"_s, &D::signer)
        .bind(u"仓管员"_s, &D::storekeeper)
        .bind(u"备注"_s, &D::remark);
    using L = IssueLine;
    m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material, u"物料编号"_s)
        .add(GridColumn::text(u"物料名称"_s, {}, 160), &L::name)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"单据单位"_s, u"单位"_s, 50), &L::unit)
        .add(GridColumn::number(u"出库数量"_s, {}, u"##0.######"_s, true).setEditable(), &L::quantity)
        .add(GridColumn::number(u"单价"_s, u"出库单价"_s, u"##0.000000"_s), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"##0.00"_s, true), [](const L& l) { return l.amount(); })
        .add(GridColumn::number(u"库存数量"_s, {}, u"##0.0#####"_s), &L::stock)
        .add(GridColumn::text(u"备注"_s, {}, 120).setEditable(), &L::remark)
        .add(GridColumn::text(u"仓库编号"_s).setVisible(false), &L::warehouse)
        .add(GridColumn::text(u"生产单号"_s).setVisible(false), &L::order)
        .add(GridColumn::number(u"送货单价"_s).setVisible(false), &L::billPrice);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合 计"_s);
    // A line asking for more than the stock it showed is painted yellow.
    detail()->model()->setRowColour([this](const RowModel& m, int row) {
        // An invalid QColor leaves the row unpainted.
        return m_lines.line(m, row).short_() ? kShort : QColor();
    });
    // Lines picked by hand carry the stock row of the material; one never received is refused.
    m_lines.setPicker(
        this, kMaterialPicker, [this](const IssueLine& l) { return m_service.materialLine(l.material); },
        [this] { return linesByHand(); });

    // Without the 全查 right unit costs and amounts stay hidden, and the
    // printout uses the layout without them.
    m_showAmounts =
        canSeeAll(ctx, mode == Mode::Entry ? GoodsIssueService::entryFunction() : GoodsIssueService::findFunction());

    LookupEdit* party = m_header->lookup(u"签收单位"_s);
    connect(m_header->combo(u"出库类型"_s), &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    m_header->onPick(u"对应单号"_s, [this] { pickSource(); });
    m_header->onButton(u"对应单号"_s, [this] { pickSource(); });
    // Double-click and button each take their own party kind from the type row.
    m_header->onPick(u"签收单位"_s, [this] { pickParty(type().partyDoubleClick); });
    m_header->onButton(u"签收单位"_s, [this] { pickParty(type().partyButton); });
    // textEdited fires only on user typing, not on setText, so the flag marks names the user
    // typed.
    connect(party, &QLineEdit::textEdited, this, [this] { m_partyTyped = true; });
    connect(party, &QLineEdit::editingFinished, this, [this] { guarded([this] { partyLeft(); }); });

    // Entry gets the saved message and the full button set; display offers only print and exit.
    if (mode == Mode::Entry) {
        texts().saved = GoodsIssueService::savedMessage();
        addStandardButtons();
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    // The header is cleared before showColumns, so type() reads the cleared combo.
    clearHeader();
    showColumns();
}

// The grid outlives the lines it paints from.
IssueWindow::~IssueWindow() { detail()->model()->setRowColour({}); }

// The row of the type table for the chosen type; a type the table does not
// hold behaves as one without a source, lines or party of its own.
const IssueType& IssueWindow::type() const {
    // The fallback is a function-local static, so the reference returned stays valid.
    static const IssueType none;
    const IssueType* t = issueType(m_header->text(u"出库类型"_s));
    return t ? *t : none;
}

QWidget* IssueWindow::firstInput() const { return m_header->widget(u"出库类型"_s); }

QString IssueWindow::previewNumber() {
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void IssueWindow::clearHeader() {
    m_header->clear();
    m_partyTyped = false;
    m_order.clear();
    m_linesType.clear();
}

void IssueWindow::beginNew() {
    // Selecting the first type and recording it as m_linesType means only a later switch clears
    // the lines.
    m_header->combo(u"出库类型"_s)->setCurrentIndex(0);
    m_header->setText(u"仓管员"_s, ctx().operatorName());
    m_linesType = m_header->text(u"出库类型"_s);
    showColumns();
}

void IssueWindow::showColumns() {
    m_lines.setColumnHidden(u"单价"_s, !m_showAmounts);
    m_lines.setColumnHidden(u"金额合计"_s, !m_showAmounts);
    m_lines.setColumnHidden(u"库存数量"_s, m_mode == Mode::Show);
    // The party button is usable only when the type names a button party.
    m_header->button(u"签收单位"_s)->setEnabled(type().partyButton != IssueParty::None);
}

// Lines belong to the type they were filled for: another type takes them
// away with the source document they came from.
void IssueWindow::typeChanged() {
    showColumns();
    // Stored notes and re-picks of the same type only refresh the columns; nothing is cleared.
    if (!isNew() || m_header->text(u"出库类型"_s) == m_linesType) return;
    m_linesType = m_header->text(u"出库类型"_s);
    m_lines.setLines({});
    m_header->setText(u"对应单号"_s, QString());
    m_header->setText(u"支付方式"_s, QString());
    m_order.clear();
}

bool IssueWindow::linesByHand() const {
    const IssueType& t = type();
    // For example, a type that allows hand picking without a source gets it only while
    // sourceAvailable reports no source.
    return t.linesByHand || (t.byHandWithoutSource && !m_service.sourceAvailable(t));
}

// A typed name names no picked record; for sales and deliveries it is looked
// up among the customers, and one unknown can only be settled at once.
void IssueWindow::partyLeft() {
    // The flag is cleared before the lookup, so the call from saveDocument does nothing after
    // editingFinished already handled the name; the empty id drops any earlier picked code.
    if (!isNew() || !m_partyTyped) return;
    m_partyTyped = false;
    m_header->lookup(u"签收单位"_s)->setIdStr(QString());
    lookUpCustomer();
}

void IssueWindow::lookUpCustomer() {
    const QString name = m_header->text(u"签收单位"_s);
    if (name.isEmpty() || !type().looksUpCustomer) return;
    if (const std::optional<QString> code = m_service.customerByName(name))
        m_header->lookup(u"签收单位"_s)->setIdStr(*code);
    else m_header->setText(u"支付方式"_s, u"即结"_s);
}

void IssueWindow::pickSource() {
    if (!isNew()) return;
    const IssueType& t = type();
    if (t.sourcePicker.isEmpty()) return;
    if (!m_service.sourceAvailable(t)) {
        ctx().prompts().message(t.noSourceMessage);
        return;
    }
    openPicker(t.sourcePicker, GoodsIssueService::entryFunction(), [this, &t](const RowModel& rows, int row) -> Result {
        const QString number = rows.value(row, 0).toString();
        ResultOf<GoodsIssue> s = m_service.fromSource(t, number);
        if (!s) return s.status();
        GoodsIssue fill = s.value();
        // Cleared so writing the source into the header keeps the chosen type.
        fill.typeCode.clear(); // the type stays as chosen
        fill.typeName.clear();
        // A source without its own reference gets the picked row's number.
        if (fill.refNo.isEmpty()) fill.refNo = number;
        m_header->write(fill, true);
        m_header->setText(u"对应单号"_s, fill.refNo);
        m_header->setText(u"支付方式"_s, fill.payment);
        m_header->lookup(u"签收单位"_s)->setIdStr(fill.partyCode);
        m_partyTyped = false;
        if (fill.partyCode.isEmpty()) lookUpCustomer(); // a sales note names its customer only
        m_order = fill.order;
        // The lines now belong to the current type, so typeChanged clears them only on a real
        // switch.
        m_linesType = m_header->text(u"出库类型"_s);
        m_lines.setLines(fill.lines);
        return Result::ok();
    });
}

void IssueWindow::pickParty(IssueParty party) {
    const QString kind = pickerOf(party);
    if (!isNew() || kind.isEmpty()) return;
    m_partyTyped = false;
    openPicker(kind, GoodsIssueService::entryFunction(), [this](const RowModel& rows, int row) {
        // Every party picker lists the code, then the name.
        m_header->setLookup(u"签收单位"_s, rows.value(row, 0).toString(), rows.value(row, 1).toString());
        // Reset after setLookup in case setting the text raised the typed flag.
        m_partyTyped = false;
        return Result::ok();
    });
}

GoodsIssue IssueWindow::gather() const {
    GoodsIssue d;
    // The date comes from the date editor, not from the header fields.
    d.date = dateEdit()->date();
    m_header->read(d);
    d.order = m_order;
    d.lines = m_lines.lines();
    return d;
}

ResultOf<QString> IssueWindow::saveDocument() {
    // A typed party name is resolved to a code before the note is gathered.
    partyLeft();
    return m_service.save(gather());
}

// The saved note is closed: its number stays for printing, its lines go.
void IssueWindow::afterSave() { m_lines.setLines({}); }

void IssueWindow::print() {
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    // m_showAmounts selects the printout layout with or without amounts.
    showPrintResult(this, m_service.print(functionName(), documentNo(), m_showAmounts), ctx().prompts());
}

bool IssueWindow::showIssue(const QString& number) {
    const std::optional<GoodsIssue> d = m_service.load(number);
    if (!d) {
        ctx().prompts().message(u"该出库单已不存在, 请重新查询!"_s);
        return false;
    }
    setNumber(d->number);
    dateEdit()->setDate(d->date);
    m_header->write(*d);
    m_lines.setLines(d->lines);
    // Columns are refreshed for the type of the loaded note.
    showColumns();
    return true;
}

// ------------------------------------------------------------------ the query

IssueFindWindow::IssueFindWindow(AppContext& ctx, QWidget* parent)
    : NoteFindWindow(ctx,
                     {GoodsIssueService::criteriaColumns(),
                      {GridColumn::text(u"出库单号"_s, {}, 130), GridColumn::date(u"日期"_s),
                       GridColumn::text(u"签收单位"_s, {}, 160), GridColumn::text(u"类型名称"_s),
                       GridColumn::text(u"对应单号"_s, {}, 130), GridColumn::text(u"签收人"_s),
                       GridColumn::text(u"备注"_s, {}, 160)},
                      u"Lib_ShowOutLibNoteForm"_s,
                      [](const AppContext& c, const QString& column, const QString& text, const QDate& from,
                         const QDate& to) { return GoodsIssueService(c).find({column, text, from, to}); }},
                     parent) {}

} // namespace tarvik
