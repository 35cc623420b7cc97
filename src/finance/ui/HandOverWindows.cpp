/*
 * Two windows over the hand-over records of Cas_款项交割记录表, each working through a HandOverService
 * built from the context. The entry window lists the records and takes the current balance from
 * the service when a new record begins. It recomputes 交后余额 with HandOverService::balanceAfter as
 * the amount is typed. Saving passes amount, giver and receiver to the service and clears the
 * inputs. The confirmation window lists the pending records, sends the 序号 of the chosen row to the
 * service and then queries again, and registerHandOverWindows makes both windows reachable by
 * function name.
 */
#include "finance/ui/HandOverWindows.h"

#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"
#include "forms/WindowRegistry.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The table named to the giver and receiver FieldEdits, together with their column.
const QString kTable = u"Cas_款项交割记录表"_s;

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

// Only the confirmation window passes true and gets the 录入员 column. The hidden 序号 column comes
// last in both, and confirmCurrent reads a record's key from it.
QList<GridColumn> recordColumns(bool withClerk) {
    QList<GridColumn> cols{GridColumn::date(u"日期"_s),
                           GridColumn::number(u"交出金额"_s, {}, u"##0.00"_s, false, 90),
                           GridColumn::number(u"余额"_s, {}, u"##0.00"_s, false, 90),
                           GridColumn::text(u"交出人"_s, {}, 80), GridColumn::text(u"接收人"_s, {}, 80)};
    if (withClerk) cols << GridColumn::text(u"录入员"_s, {}, 80);
    cols << GridColumn::flag(u"确认标志"_s) << GridColumn::text(u"序号"_s).setVisible(false);
    return cols;
}

void showRecords(DataGrid* grid, const DataSet& rows) {
    grid->model()->setRows(rows.rows, rows.columns);
}

} // namespace

// ---------------------------------------------------------------------- entry

HandOverEntryWindow::HandOverEntryWindow(AppContext& ctx, QWidget* parent)
    : MasterDataWindow(ctx, parent), m_service(ctx) {
    texts().savedNew = HandOverService::savedMessage();
    // Balance fields are shown but take no focus, so tabbing goes amount, giver, receiver as set
    // below.
    const auto readOnly = [this] {
        auto* e = new QLineEdit(inputArea());
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_balance = readOnly();
    m_balance->setObjectName(u"当前余额"_s);
    m_after = readOnly();
    m_after->setObjectName(u"交后余额"_s);
    m_amount = new QLineEdit(inputArea());
    m_amount->setAlignment(Qt::AlignRight);
    auto* numbers = new QDoubleValidator(-999999999.99, 999999999.99, 2, m_amount);
    numbers->setNotation(QDoubleValidator::StandardNotation);
    numbers->setLocale(QLocale::c());
    m_amount->setValidator(numbers);
    registerField(u"交出金额"_s, m_amount);
    m_giver = new FieldEdit(this, kTable, u"交出人"_s, u"交出人"_s, inputArea());
    m_receiver = new FieldEdit(this, kTable, u"接收人"_s, u"接收人"_s, inputArea());

    auto* grid = new QGridLayout(inputArea());
    const QList<std::pair<QString, QWidget*>> inputs{{u"当前余额："_s, m_balance}, {u"交出金额："_s, m_amount},
                                                     {u"交后余额："_s, m_after},  {u"交出人："_s, m_giver},
                                                     {u"接收人："_s, m_receiver}};
    for (int i = 0; i < inputs.size(); ++i) {
        // Three label–field pairs per row: i = 4 gives row 1, with the label in column 2 and the
        // field in column 3.
        const int row = i / 3, column = (i % 3) * 2;
        grid->addWidget(new QLabel(inputs[i].first, inputArea()), row, column);
        grid->addWidget(inputs[i].second, row, column + 1);
    }
    setTabOrder(m_amount, m_giver);
    setTabOrder(m_giver, m_receiver);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { amountChanged(); });

    list()->setColumns(recordColumns(false));
    addStandardButtons({u"新建"_s, u"保存"_s, u"退出"_s});
    // The list is filled once when the window opens.
    guarded([this] { loadList(); });
}

QLineEdit* HandOverEntryWindow::giverEdit() const {
    return m_giver;
}
QLineEdit* HandOverEntryWindow::receiverEdit() const {
    return m_receiver;
}

void HandOverEntryWindow::loadList() {
    showRecords(list(), m_service.records());
}

void HandOverEntryWindow::clearInputs() {
    // The FieldEdits are cast so that the braced list has a single element type.
    for (QLineEdit* e : {m_balance, m_amount, m_after, static_cast<QLineEdit*>(m_giver),
                         static_cast<QLineEdit*>(m_receiver)})
        e->clear();
}

void HandOverEntryWindow::beginNew() {
    m_balance->setText(money(m_service.currentBalance()));
    amountChanged();
}

// 交后余额 follows the amount as it is typed.
void HandOverEntryWindow::amountChanged() {
    // In Browse mode with 当前余额 empty, as showRow leaves it, a change of the amount does not
    // recompute 交后余额.
    if (mode() == Mode::Browse && m_balance->text().isEmpty()) return;
    // Empty or unparsable text reads as 0.
    const double current = m_balance->text().toDouble();
    m_after->setText(money(HandOverService::balanceAfter(current, m_amount->text().toDouble())));
}

// The balance before a stored hand-over is not in the row, so it is cleared; the row's 余额 goes to
// 交后余额.
void HandOverEntryWindow::showRow(int row) {
    const RowModel* rows = list()->model();
    m_balance->clear();
    m_amount->setText(money(rows->value(row, u"交出金额"_s).toDouble()));
    m_after->setText(money(rows->value(row, u"余额"_s).toDouble()));
    m_giver->setText(rows->value(row, u"交出人"_s).toString());
    m_receiver->setText(rows->value(row, u"接收人"_s).toString());
}

Result HandOverEntryWindow::saveNew() {
    HandOverEntry e;
    e.amount = m_amount->text().trimmed().toDouble();
    e.giver = m_giver->text();
    e.receiver = m_receiver->text();
    const ResultOf<qint64> saved = m_service.enter(e);
    // On failure the inputs stay as typed so the entry can be corrected.
    if (!saved) return saved.status();
    clearInputs();
    return Result::ok();
}

// Records are entered, never changed or removed here.
Result HandOverEntryWindow::saveModified(int) {
    return Result::ok();
}
Result HandOverEntryWindow::deleteRow(int) {
    return Result::fail({});
}

QString HandOverEntryWindow::keyColumn() const {
    return u"序号"_s;
}

QWidget* HandOverEntryWindow::firstInput() const {
    return m_amount;
}

// The list is newest first: the record just saved is the first row.
int HandOverEntryWindow::savedRow() const {
    return list()->model()->rowCount() > 0 ? 0 : -1;
}

// --------------------------------------------------------------- confirmation

HandOverConfirmWindow::HandOverConfirmWindow(AppContext& ctx, QWidget* parent)
    : QueryWindow(ctx, parent), m_service(ctx) {
    // No criteria: the query shows what the service's pending() returns.
    criteriaArea()->hide();
    result()->setColumns(recordColumns(true));
    // Activating a row only selects it; confirming needs the 确认 button.
    connect(result(), &DataGrid::rowActivated, this, [this](int row) { result()->selectRow(row); });
    addButton(u"确认"_s, [this] { confirmCurrent(); })
        ->setProperty("hint", u"按下本按钮将确认选中的款项交割记录, 并记入现金日记帐！"_s);
    addStandardButtons({u"关闭"_s});
}

void HandOverConfirmWindow::runQuery() {
    showRecords(result(), m_service.pending());
}

void HandOverConfirmWindow::confirmCurrent() {
    const RowModel* rows = result()->model();
    int row = result()->currentRow();
    // With no current row the first row is confirmed; with no rows at all the service gets 0.
    if (row < 0 && rows->rowCount() > 0) row = 0;
    const qint64 id = row >= 0 ? rows->value(row, u"序号"_s).toLongLong() : 0;
    const Result r = m_service.confirm(id);
    // Success shows the service's confirmation text as a notice, failure the message of the
    // returned Result.
    if (r) ctx().prompts().notice(HandOverService::confirmedMessage());
    else ctx().prompts().message(r.message());
    onQuery(); // a record confirmed (here or elsewhere) leaves the list
}

void registerHandOverWindows(WindowRegistry& registry) {
    // The two function names under which these windows are opened.
    registry.add(u"Cas_EnterGiveMemoryForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new HandOverEntryWindow(ctx); });
    registry.add(u"Cas_SureGiveMemoryForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new HandOverConfirmWindow(ctx); });
}

} // namespace tarvik
