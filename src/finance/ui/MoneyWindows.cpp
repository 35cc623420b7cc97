/*
 * Windows for receipts and payments, each set up for one MoneySide. MoneyWindow, in entry or show
 * mode, binds header fields and line columns to MoneyDocument and MoneyLine; gather collects them
 * for the service's save. Lines are added through the open-item picker, whose chosen rows take
 * passes to the service's pick. MoneyFindWindow searches documents and opens the chosen one in a
 * show window. JournalWindow lists a cash or bank account's journal and opens a row's source
 * document on F5, and OpenItemPicker lists a party's open items. registerMoneyWindows maps
 * function names to all of them.
 */
#include "finance/ui/MoneyWindows.h"

#include "core/Text.h"
#include "forms/LookupEdit.h"
#include "forms/WindowRegistry.h"
#include "forms/print/PrintPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Function names of the pickers opened from here; the bank-code picker itself is registered at the
// end of this file.
const QString kDictionaryPicker = u"Pub_ListDataDictForm"_s;
const QString kBankCodePicker = u"Pub_ListBankCodeForm"_s;
// Shown by both registered pickers when there is no row to choose.
const QString kNoRows = u"没有可以选择的记录, 请先查询出记录再进行选择!"_s;
const QString kNothingToShow = u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s;

bool isReceipt(MoneySide s) {
    return s == MoneySide::Receipt;
}

// The account combo shows "number  name" and carries the bare number as its code, both lists kept
// in the order of accounts. Only receipts get the extra 备注 field.
QList<HeaderField> headerFields(MoneySide side, const QList<AccountChoice>& accounts,
                                const QStringList& categories) {
    QStringList names, codes;
    for (const AccountChoice& a : accounts) {
        names << a.number + u"  "_s + a.name;
        codes << a.number;
    }
    const bool r = isReceipt(side);
    const QString table = r ? u"Cas_收款单主表"_s : u"Cas_付款单主表"_s;
    QList<HeaderField> fields{
        HeaderField::combo(r ? u"收款帐号："_s : u"支付账号："_s, names, codes).named(u"账号"_s),
        HeaderField::readOnly(r ? u"收款类型："_s : u"支付类型："_s).named(u"类型"_s),
        HeaderField::number(r ? u"收款金额："_s : u"支付金额："_s).named(r ? u"收款金额"_s : u"付款金额"_s),
        HeaderField::text(u"款项摘要："_s, table).spans(2),
        HeaderField::lookup(r ? u"付款人："_s : u"收款人："_s).withButton(u"…"_s),
        HeaderField::text(r ? u"付款人帐号："_s : u"收款账号："_s, table,
                          r ? u"付款人账号"_s : u"收款人账号"_s)
            .withButton(u"…"_s)
            .named(r ? u"付款人账号"_s : u"收款人账号"_s),
        HeaderField::combo(r ? u"款项类别："_s : u"支付类别："_s, categories).named(u"款项类别"_s)};
    if (r) fields << HeaderField::text(u"备注："_s, table).spans(2);
    return fields;
}

} // namespace

// ------------------------------------------------------------- entry, display

MoneyWindow::MoneyWindow(AppContext& ctx, MoneySide side, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_side(side), m_mode(mode), m_service(ctx, side),
      m_accounts(m_service.accounts()) {
    using D = MoneyDocument;
    const bool r = isReceipt(side);
    m_header =
        new DocumentHeader<D>(this, headerArea(), headerFields(side, m_accounts, m_service.categories()));
    // The party lookup is bound twice: its text to partyName, its code to partyNo.
    m_header->bindCode(u"账号"_s, &D::account)
        .bind(field(u"收款金额"_s, u"付款金额"_s), &D::amount)
        .bind(u"款项摘要"_s, &D::summary)
        .bind(field(u"付款人"_s, u"收款人"_s), &D::partyName)
        .bindCode(field(u"付款人"_s, u"收款人"_s), &D::partyNo)
        .bind(field(u"付款人账号"_s, u"收款人账号"_s), &D::partyAccount)
        .bind(u"款项类别"_s, &D::category);
    // Only the receipt header has a 备注 field to bind.
    if (r) m_header->bind(u"备注"_s, &D::remark);

    using L = MoneyLine;
    // Receipt lines always carry 单据类别, while payment lines get 单据类型 only in show mode. On both
    // sides only the amount and 备注 columns are editable.
    if (r) {
        m_lines.add(GridColumn::text(u"订单编号"_s, {}, 130), &L::refNo)
            .add(GridColumn::text(u"对应单号"_s, u"送货单号"_s, 130), &L::documentNo)
            .add(GridColumn::number(u"应收金额"_s, {}, u"##0.00"_s, true), &L::open)
            .add(GridColumn::number(u"收款金额"_s, {}, u"##0.00"_s, true).setEditable(), &L::amount)
            .add(GridColumn::text(u"单据类别"_s, mode == Mode::Show ? u"单据类型"_s : QString(), 80),
                 &L::kind);
    } else {
        m_lines.add(GridColumn::text(u"对应单号"_s, {}, 130), &L::refNo)
            .add(GridColumn::text(u"入库单号"_s, {}, 130), &L::documentNo)
            .add(GridColumn::number(u"单据金额"_s, {}, u"##0.00"_s, true), &L::open)
            .add(GridColumn::number(u"支付金额"_s, {}, u"##0.00"_s, true).setEditable(), &L::amount);
        if (mode == Mode::Show) m_lines.add(GridColumn::text(u"单据类型"_s, {}, 80), &L::kind);
    }
    // The hidden 序号 keeps the picked item's id on the line in MoneyLine::itemId.
    m_lines.add(GridColumn::text(u"备注"_s, {}, 140).setEditable(), &L::remark)
        .add(GridColumn::text(u"序号"_s).setVisible(false), &L::itemId);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合 计"_s);
    // Adding a line runs openLines, which checks the header before opening the picker.
    setLineAdder([this] { openLines(); });

    // The event filter below clears a "0.00" amount when the field takes focus.
    m_header->lineEdit(field(u"收款金额"_s, u"付款金额"_s))->installEventFilter(this);
    // Choosing an account refreshes 类型.
    connect(m_header->combo(u"账号"_s), &QComboBox::currentIndexChanged, this, [this] { accountChosen(); });
    m_header->onPick(u"款项摘要"_s, [this] { pickSummary(); });
    m_header->onPick(field(u"付款人"_s, u"收款人"_s), [this] { pickParty(); });
    m_header->onButton(field(u"付款人"_s, u"收款人"_s), [this] { pickParty(); });
    m_header->onPick(field(u"付款人账号"_s, u"收款人账号"_s), [this] { pickPartyAccount(); });
    m_header->onButton(field(u"付款人账号"_s, u"收款人账号"_s), [this] { pickPartyAccount(); });

    if (mode == Mode::Entry) {
        texts().newWhileNew = u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s;
        texts().saved = m_service.savedMessage();
        addStandardButtons({u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s, u"撤消"_s, u"关闭"_s});
    } else {
        addStandardButtons({u"打印"_s, u"关闭"_s});
    }
    installEnterNavigation();
    // The header starts cleared, with no account chosen.
    clearHeader();
}

// Entering the amount while it shows exactly "0.00" clears it.
bool MoneyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        QLineEdit* amount = m_header->lineEdit(field(u"收款金额"_s, u"付款金额"_s));
        // Only the exact text "0.00" is cleared; "0" or "12.00" stays.
        if (watched == amount && amount->text() == u"0.00"_s) amount->clear();
    }
    return DocumentWindow::eventFilter(watched, event);
}

// Picks the receipt or the payment spelling of a field name by the window's side.
QString MoneyWindow::field(const QString& receipt, const QString& payment) const {
    return isReceipt(m_side) ? receipt : payment;
}

QWidget* MoneyWindow::firstInput() const {
    return m_header->widget(field(u"收款金额"_s, u"付款金额"_s));
}

// A show window previews no number.
QString MoneyWindow::previewNumber() {
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void MoneyWindow::clearHeader() {
    m_header->clear();
    m_header->combo(u"账号"_s)->setCurrentIndex(-1);
    // A payment's 款项类别 is preset to the goods category; a receipt's is left as clear() leaves it.
    if (!isReceipt(m_side)) m_header->setText(u"款项类别"_s, m_service.goodsCategory());
    m_header->setText(u"类型"_s, QString());
}

void MoneyWindow::beginNew() {
    // A new document starts at amount 0 with no account, so accountChosen clears 类型.
    m_header->setNumber(field(u"收款金额"_s, u"付款金额"_s), 0);
    m_header->combo(u"账号"_s)->setCurrentIndex(-1);
    accountChosen();
}

// The radio of the account's kind: 现金 for a cash account, 转帐 for a bank account.
void MoneyWindow::accountChosen() {
    // With no account chosen the code matches none and 类型 stays empty. A bank account reads 转帐 on
    // receipts and 转账 on payments; any other kind reads 现金.
    const QString number = m_header->code(u"账号"_s);
    QString shown;
    for (const AccountChoice& a : m_accounts)
        if (a.number == number)
            shown = accountKindOf(a.type) == AccountKind::Bank ? field(u"转帐"_s, u"转账"_s) : u"现金"_s;
    m_header->setText(u"类型"_s, shown);
}

MoneyDocument MoneyWindow::gather() const {
    MoneyDocument d;
    d.date = dateEdit()->date();
    m_header->read(d);
    // kind comes from the account list, not from the 类型 text; with no matching account it keeps
    // MoneyDocument's default.
    for (const AccountChoice& a : m_accounts)
        if (a.number == d.account) d.kind = accountKindOf(a.type);
    d.lines = m_lines.lines();
    return d;
}

// Double-click in the lines: the open items of the chosen payer, for a
// document of the goods category with an amount.
void MoneyWindow::openLines() {
    if (m_mode != Mode::Entry) return;
    const MoneyDocument d = gather();
    const bool r = isReceipt(m_side);
    // Lines are added only to a new document of the goods category. A payment window refuses
    // silently, a receipt window with a message.
    if (!isNew() || d.category != m_service.goodsCategory()) {
        if (r) ctx().prompts().message(u"请新建一张收款单并选择应收货款,再选择对应单据!"_s);
        return;
    }
    // The amount must be nonzero in fen; a receipt also refuses a negative amount, a payment does
    // not.
    if (toFen(d.amount) == 0 || (r && d.amount < 0)) {
        ctx().prompts().message(r ? u"请先输入收款金额, 然后再进行对应的单据!"_s
                                  : u"请先输入付款金额, 然后再进行对应的单据!"_s);
        focusField(field(u"收款金额"_s, u"付款金额"_s));
        return;
    }
    if (d.partyNo.isEmpty()) {
        ctx().prompts().message(r ? u"请选择付款人后再选择其名下的单据!"_s
                                  : u"请选择收款人后再选择其名下的单据!"_s);
        focusField(field(u"付款人"_s, u"收款人"_s));
        return;
    }
    // Each chosen row is handed to take; the document's party number is passed along when the
    // picker opens.
    openPicker(
        r ? u"Pub_ListMustGetListForm"_s : u"Pub_ListPayOutListForm"_s, functionName(),
        [this](const RowModel& rows, int row) { return take(rows, row); }, true, d.partyNo);
}

// A picked item becomes a line proposing its open amount; an item already
// on the document is refused.
Result MoneyWindow::take(const RowModel& rows, int row) {
    OpenItem item;
    // Columns are read back as OpenItemPicker::list wrote them. On receipts 对应单号 is the document
    // and 订单编号 the reference; on payments 入库单号 is the document and 对应单号 the reference.
    item.id = rows.value(row, u"序号"_s).toLongLong();
    item.documentNo = rows.value(row, isReceipt(m_side) ? u"对应单号"_s : u"入库单号"_s).toString();
    item.refNo = rows.value(row, isReceipt(m_side) ? u"订单编号"_s : u"对应单号"_s).toString();
    item.open = rows.value(row, u"未结金额"_s).toDouble();
    // 未结金额 becomes the open amount the new line proposes.
    item.kind = rows.value(row, u"单据类别"_s).toString();
    // The service checks the item against a scratch document holding the current lines, so an item
    // already listed is refused. On success the scratch list's new last line is appended to the
    // grid.
    MoneyDocument d;
    d.lines = m_lines.lines();
    if (Result r = m_service.pick(d, item); !r) return r;
    m_lines.append(d.lines.last());
    return Result::ok();
}

void MoneyWindow::pickParty() {
    // Parties are picked only on a new document.
    if (!isNew()) return;
    const QString name = field(u"付款人"_s, u"收款人"_s);
    if (isReceipt(m_side)) {
        openPicker(u"Pub_ListClientForm"_s, functionName(),
                   into(m_header->lookup(name), u"客户编号"_s, u"客户名称"_s));
        return;
    }
    // A provider also brings its 帐号 into 收款人账号; a client brings only its number and name.
    openPicker(u"Pub_ListProviderForm"_s, functionName(), [this, name](const RowModel& rows, int row) {
        m_header->setLookup(name, rows.value(row, u"供应商编号"_s).toString(),
                            rows.value(row, u"供应商名称"_s).toString());
        m_header->setText(u"收款人账号"_s, rows.value(row, u"帐号"_s).toString());
        return Result::ok();
    });
}

// The account picker: its name goes into the party's text, its number into
// the party's account.
void MoneyWindow::pickPartyAccount() {
    if (!isNew()) return;
    openPicker(kBankCodePicker, functionName(), [this](const RowModel& rows, int row) {
        const QString party = field(u"付款人"_s, u"收款人"_s);
        // The party keeps its code, but its shown name becomes the picked account's name.
        m_header->setLookup(party, m_header->code(party), rows.value(row, u"账户名称"_s).toString());
        m_header->setText(field(u"付款人账号"_s, u"收款人账号"_s), rows.value(row, u"账户编号"_s).toString());
        return Result::ok();
    });
}

void MoneyWindow::pickSummary() {
    if (!isNew()) return;
    // Receipts and payments open the dictionary under different tags, 收款单录入 and 付款单录入_摘要.
    openPicker(
        kDictionaryPicker, isReceipt(m_side) ? u"收款单录入"_s : u"付款单录入_摘要"_s,
        [this](const RowModel& rows, int row) {
            m_header->setText(u"款项摘要"_s, pickedValue(rows, row, u"名称"_s).toString());
            return Result::ok();
        },
        false, u"款项摘要设置"_s);
}

ResultOf<QString> MoneyWindow::saveDocument() {
    // The document is gathered afresh at save, so every header and line edit is included.
    return m_service.save(gather());
}

// A document being entered has no stored rows yet: it is saved first.
void MoneyWindow::print() {
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    // Nothing is printed without a document number.
    if (documentNo().isEmpty()) return;
    // Printing is keyed by the window's function name and the document number.
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

bool MoneyWindow::showDocument(const QString& number) {
    // Returns false, with a message, when the number is no longer stored; the header and lines
    // then stay as they were.
    const std::optional<MoneyDocument> d = m_service.load(number);
    if (!d) {
        ctx().prompts().message(isReceipt(m_side) ? u"该收款单已不存在, 请重新查询!"_s
                                                  : u"该付款单已不存在, 请重新查询!"_s);
        return false;
    }
    setNumber(d->number);
    dateEdit()->setDate(d->date);
    m_header->write(*d);
    // 类型 comes from the stored kind, not from the account list as accountChosen does.
    m_header->setText(u"类型"_s, d->kind == AccountKind::Bank ? field(u"转帐"_s, u"转账"_s) : u"现金"_s);
    m_lines.setLines(d->lines);
    return true;
}

// ------------------------------------------------------------------ the query

MoneyFindWindow::MoneyFindWindow(AppContext& ctx, MoneySide side, QWidget* parent)
    : QueryWindow(ctx, parent), m_service(ctx, side) {
    // Dates default to 30 days ago through today.
    m_criteria =
        new CriteriaBar(this, {m_service.criteriaColumns(), 0, ctx.today().addDays(-30), ctx.today()});
    QList<GridColumn> cols{GridColumn::date(u"日期"_s)};
    // Only receipts list a 收款类型 column.
    if (isReceipt(side))
        cols << GridColumn::text(u"收款单号"_s, {}, 130) << GridColumn::text(u"付款人"_s, {}, 160)
             << GridColumn::text(u"收款类型"_s, {}, 60)
             << GridColumn::number(u"收款金额"_s, {}, u"##0.00"_s, true, 100);
    else
        cols << GridColumn::text(u"付款单号"_s, {}, 130) << GridColumn::text(u"收款人"_s, {}, 160)
             << GridColumn::number(u"付款金额"_s, {}, u"##0.00"_s, true, 100);
    cols << GridColumn::text(u"款项类别"_s, {}, 80) << GridColumn::text(u"款项摘要"_s, {}, 160)
         << GridColumn::text(u"制单人"_s, {}, 70);
    result()->setColumns(cols);
    result()->setFooterLabel(u"合 计"_s);
    // Activating a row opens it, as 查看 does.
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showSelected(); });
    addStandardButtons({u"导出"_s, u"关闭"_s});
    installEnterNavigation();
}

void MoneyFindWindow::runQuery() {
    // The criteria column, its text and the date range go to the service as one filter.
    const DocumentRows rows =
        m_service.find({m_criteria->column(), m_criteria->text(), m_criteria->from(), m_criteria->to()});
    result()->model()->setRows(rows.rows, rows.columns);
}

void MoneyFindWindow::showSelected() {
    const int row = result()->currentRow();
    // Without a current row, or with no rows at all, there is nothing to open.
    if (row < 0 || result()->model()->rowCount() == 0) {
        ctx().prompts().message(kNothingToShow);
        return;
    }
    if (!host()) return;
    const bool r = isReceipt(m_service.side());
    // A show window of the document's side opens and loads the row's number; without a host or a
    // MoneyWindow nothing happens.
    auto* w = qobject_cast<MoneyWindow*>(
        host()->openWindow(r ? u"Cas_ShowGetMemoryForm"_s : u"Cas_ShowPayMemoryForm"_s, functionName()));
    if (w) w->showDocument(result()->model()->value(row, r ? u"收款单号"_s : u"付款单号"_s).toString());
}

// ---------------------------------------------------------------- the journals

JournalWindow::JournalWindow(AppContext& ctx, AccountKind kind, QWidget* parent)
    : QueryWindow(ctx, parent), m_kind(kind) {
    auto* grid = new QGridLayout(criteriaArea());
    m_account = new QComboBox(criteriaArea());
    m_account->setObjectName(u"账户"_s);
    // Only accounts of the window's kind are listed; each item carries the bare number as data,
    // which filter reads.
    for (const AccountChoice& a : organisationAccounts(ctx, kind))
        m_account->addItem(a.number + u"  "_s + a.name, a.number);
    m_account->setMinimumWidth(180);
    const auto dateEdit = [&](const QString& name, const QDate& day) {
        auto* e = new QDateEdit(day, criteriaArea());
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setDisplayFormat(u"yyyy-MM-dd"_s);
        return e;
    };
    m_from = dateEdit(u"日期(起)"_s, ctx.today().addDays(-30));
    m_to = dateEdit(u"日期(止)"_s, ctx.today());
    m_text = new QLineEdit(criteriaArea());
    m_text->setObjectName(u"摘要信息"_s);
    grid->addWidget(new QLabel(kind == AccountKind::Bank ? u"银行账户"_s : u"现金账户"_s, criteriaArea()), 0,
                    0);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(new QLabel(u"日期(起)"_s, criteriaArea()), 0, 2);
    grid->addWidget(m_from, 0, 3);
    grid->addWidget(new QLabel(u"日期(止)"_s, criteriaArea()), 0, 4);
    grid->addWidget(m_to, 0, 5);
    grid->addWidget(new QLabel(u"摘要信息"_s, criteriaArea()), 1, 0);
    grid->addWidget(m_text, 1, 1, 1, 5);
    registerField(u"账户"_s, m_account);
    registerField(u"摘要信息"_s, m_text);
    // Enter and double-click in the summary text, and F5 in the grid, are handled by eventFilter.
    m_text->installEventFilter(this);
    result()->view()->installEventFilter(this);

    result()->setColumns(
        {GridColumn::text(u"序号"_s, {}, 60), GridColumn::date(u"日期"_s),
         GridColumn::text(u"摘要"_s, {}, 220), GridColumn::number(u"借方金额"_s, {}, u"##0.00"_s, true, 90),
         GridColumn::number(u"贷方金额"_s, {}, u"##0.00"_s, true, 90),
         GridColumn::number(u"余额"_s, {}, u"##0.00"_s, false, 90), GridColumn::text(u"单据编号"_s, {}, 130),
         GridColumn::text(u"支付类型"_s, {}, 80), GridColumn::text(u"类别名称"_s, {}, 70),
         GridColumn::text(u"对应账号"_s, {}, 110), GridColumn::text(u"记帐员"_s, {}, 70)});
    result()->setFooterLabel(u"合  计"_s);
    addStandardButtons({u"查询"_s, u"打印"_s, u"关闭"_s});
    installEnterNavigation();
}

void JournalWindow::runQuery() {
    const JournalFilter f = filter();
    if (f.account.isEmpty()) { // no account of this kind: nothing to list
        result()->model()->setRows({});
        return;
    }
    // The rows come back with their own column names.
    const DataSet rows = journalRows(ctx(), f);
    result()->model()->setRows(rows.rows, rows.columns);
}

JournalFilter JournalWindow::filter() const {
    // Account number and summary text are trimmed; the dates are taken as shown.
    return {m_kind, m_account->currentData().toString().trimmed(), m_from->date(), m_to->date(),
            m_text->text().trimmed()};
}

// The rows as listed, in the layout of the window's kind; nothing without rows.
void JournalWindow::print() {
    // Prints the rows as listed, with the grid's column names, without querying again.
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) return;
    DataSet rows;
    for (const GridColumn& c : m->columns())
        rows.columns << c.name;
    for (int r = 0; r < m->rowCount(); ++r)
        rows.rows << m->row(r);
    // The filter printed with the rows is read again from the criteria, which may have changed
    // since the query ran.
    showPrintResult(this, printJournal(ctx(), functionName(), filter(), rows), ctx().prompts());
}

bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the summary runs the query and F5 in the grid opens the row's document; both
        // keys are consumed.
        if (watched == m_text && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            guarded([this] { onQuery(); });
            return true;
        }
        if (watched == result()->view() && key == Qt::Key_F5) {
            guarded([this] { showSource(); });
            return true;
        }
    }
    // Double-clicking the summary picks a dictionary entry into it.
    if (watched == m_text && event->type() == QEvent::MouseButtonDblClick) {
        openPicker(
            kDictionaryPicker, functionName(),
            [this](const RowModel& rows, int row) {
                m_text->setText(pickedValue(rows, row, u"名称"_s).toString());
                return Result::ok();
            },
            false, u"款项摘要设置"_s);
        return true;
    }
    return QueryWindow::eventFilter(watched, event);
}

// A credit row was posted by a payment, a debit row by a receipt; a row of
// account maintenance or a hand-over names no document.
void JournalWindow::showSource() {
    const int row = result()->currentRow();
    const RowModel* m = result()->model();
    if (row < 0 || m->rowCount() == 0) return;
    const QString number = m->value(row, u"单据编号"_s).toString();
    if (number.isEmpty()) {
        ctx().prompts().message(u"该记录没有对应的单据!"_s);
        return;
    }
    if (!host()) return;
    // A credit that is nonzero in fen opens the payment window; any other row with a number opens
    // the receipt window.
    const bool payment = toFen(m->value(row, u"贷方金额"_s).toDouble()) != 0;
    auto* w = qobject_cast<MoneyWindow*>(host()->openWindow(
        payment ? u"Cas_ShowPayMemoryForm"_s : u"Cas_ShowGetMemoryForm"_s, functionName()));
    if (w) w->showDocument(number);
}

// --------------------------------------------------------------- the pickers

OpenItemPicker::OpenItemPicker(AppContext& ctx, MoneySide side, QWidget* parent)
    : PickerWindow(ctx, parent), m_service(ctx, side) {
    const bool r = isReceipt(side);
    setWindowTitle(r ? u"应收款信息列表"_s : u"应付款信息列表"_s);
    setKnownTags({m_service.entryFunction()});
    setEmptyChooseMessage(kNoRows);
    // No column choice or search: the list is set by the party alone.
    m_column->hide();
    m_search->hide();
    QList<GridColumn> cols{GridColumn::date(u"日期"_s)};
    if (r)
        cols << GridColumn::text(u"订单编号"_s, {}, 130) << GridColumn::text(u"对应单号"_s, {}, 130);
    else
        cols << GridColumn::text(u"入库单号"_s, {}, 130) << GridColumn::text(u"对应单号"_s, {}, 130);
    cols << GridColumn::number(u"单据金额"_s, {}, u"##0.00"_s, true, 90)
         << GridColumn::number(r ? u"已收金额"_s : u"已付金额"_s, {}, u"##0.00"_s, true, 90)
         << GridColumn::number(u"未结金额"_s, r ? u"未收金额"_s : u"未付金额"_s, u"##0.00"_s, true, 90)
         << GridColumn::text(u"单据类别"_s, {}, 70).setVisible(r)
         << GridColumn::text(u"序号"_s).setVisible(false);
    m_grid->setColumns(cols);
    m_grid->setFooterLabel(u"合计"_s);
    resize(640, 360);
}

void OpenItemPicker::list(const QString& party) {
    // An empty party keeps the last one, so a reload lists the same party again; the first row is
    // selected when there is one.
    if (!party.isEmpty()) m_party = party;
    QList<QVariantList> rows;
    // Value order matches the grid's columns: receipts put refNo under 订单编号, payments put
    // documentNo under 入库单号.
    for (const OpenItem& it : m_service.offer(m_party))
        rows.append({it.date, isReceipt(m_service.side()) ? it.refNo : it.documentNo,
                     isReceipt(m_service.side()) ? it.documentNo : it.refNo, it.amount, it.settled, it.open,
                     it.kind, it.id});
    m_grid->model()->setRows(rows);
    if (!rows.isEmpty()) m_grid->selectRow(0);
}

void registerMoneyWindows(WindowRegistry& registry) {
    using M = MoneyWindow::Mode;
    // Each side gets an entry form, a show form, a query and a picker; the two journals differ
    // only by account kind.
    registry.add(u"Cas_EnterGetMemoryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new MoneyWindow(ctx, MoneySide::Receipt, M::Entry);
    });
    registry.add(u"Cas_ShowGetMemoryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new MoneyWindow(ctx, MoneySide::Receipt, M::Show);
    });
    registry.add(u"Cas_EnterPayMemoryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new MoneyWindow(ctx, MoneySide::Payment, M::Entry);
    });
    registry.add(u"Cas_ShowPayMemoryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new MoneyWindow(ctx, MoneySide::Payment, M::Show);
    });
    registry.add(u"Cas_FindGetMemoryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new MoneyFindWindow(ctx, MoneySide::Receipt);
    });
    registry.add(u"Cas_FindPayMemoryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new MoneyFindWindow(ctx, MoneySide::Payment);
    });
    registry.add(u"Cas_FindCashDiaryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new JournalWindow(ctx, AccountKind::Cash);
    });
    registry.add(u"Cas_FindBankDiaryForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new JournalWindow(ctx, AccountKind::Bank);
    });
    registry.add(u"Pub_ListMustGetListForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new OpenItemPicker(ctx, MoneySide::Receipt);
    });
    registry.add(u"Pub_ListPayOutListForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new OpenItemPicker(ctx, MoneySide::Payment);
    });
    registry.add(u"Pub_ListBankCodeForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        // A table picker over Bas_帐户信息表, ordered by 账户编号, searchable by name or number, and known
        // to both entry tags.
        TablePickerSetup s;
        s.caption = u"帐户信息列表"_s;
        s.table = u"Bas_帐户信息表"_s;
        s.columns = {GridColumn::text(u"账户编号"_s, u"账户编号"_s, 110),
                     GridColumn::text(u"账户名称"_s, u"账户名称"_s, 160),
                     GridColumn::text(u"开户银行"_s, u"开户银行"_s, 160),
                     GridColumn::text(u"账户类型"_s, u"账户类型"_s, 80)};
        s.searchColumns = {{u"账户名称"_s, u"账户名称"_s}, {u"账户编号"_s, u"账户编号"_s}};
        s.orderBy = u"账户编号"_s;
        s.knownTags = {u"收款单录入"_s, u"付款单录入"_s};
        s.emptyChooseMessage = kNoRows;
        return new TablePicker(ctx, s);
    });
}

} // namespace tarvik
