/*
 * Builds the receivable and payable query windows and their overdue reminders. The constructor
 * lays out a date range, a party lookup and either an ageing spin box (reminder) or three
 * completion radio buttons (query), and gives the result grid the columns that fit the side and
 * kind. runQuery turns those criteria into an OpenItemFilter and fills the grid from
 * overdueOpenItems or findOpenItems. An activated row goes to showSource, which picks a display
 * window from the row's columns and asks it to show the document number. registerOpenItemWindows
 * adds four window names to the registry, each making a window with a fixed side and kind.
 */
#include "finance/ui/OpenItemWindows.h"

#include "core/sheet/SheetWriter.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/WindowRegistry.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kNothingToShow = u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s;
const QString kNoDisplay = u"该单据的显示窗口还没有提供, 暂时不能查看!"_s;
const QString kAmount = u"##0.00"_s;

bool receivables(LedgerSide s) {
    return s == LedgerSide::Receivables;
}

// Payables get one layout whatever the kind, including the 入库单号 column that showSource reads.
// Receivables differ by kind: the query puts the order number second, while the reminder adds
// material, quantity and unit. Every layout has the 完成标志 flag, amount columns whose sum flag makes
// the grid footer total them, and the hidden 序号 key as its last column.
QList<GridColumn> columnsOf(LedgerSide side, OpenItemWindow::Kind kind) {
    const GridColumn flag = GridColumn::flag(u"完成标志"_s);
    const GridColumn key = GridColumn::text(u"序号"_s).setVisible(false);
    if (!receivables(side))
        return {GridColumn::date(u"日期"_s),
                GridColumn::text(u"对应单号"_s, {}, 130),
                GridColumn::text(u"供应商名称"_s, {}, 160),
                GridColumn::text(u"入库单号"_s, {}, 130),
                GridColumn::number(u"单据金额"_s, {}, kAmount, true, 90),
                GridColumn::number(u"已付金额"_s, {}, kAmount, true, 90),
                flag,
                GridColumn::text(u"备注"_s, {}, 140),
                key};
    const GridColumn order = GridColumn::text(u"订单编号"_s, u"客户订单号"_s, 130);
    if (kind == OpenItemWindow::Kind::Query)
        return {GridColumn::date(u"日期"_s),
                order,
                GridColumn::text(u"客户名称"_s, {}, 160),
                GridColumn::text(u"对应单号"_s, {}, 130),
                GridColumn::number(u"单据金额"_s, {}, kAmount, true, 90),
                GridColumn::number(u"已收金额"_s, {}, kAmount, true, 90),
                flag,
                GridColumn::text(u"单据类别"_s, {}, 70),
                key};
    return {GridColumn::date(u"日期"_s, u"单据日期"_s),
            GridColumn::text(u"客户名称"_s, {}, 160),
            GridColumn::text(u"对应单号"_s, {}, 130),
            order,
            GridColumn::text(u"物料描述"_s, {}, 160),
            GridColumn::number(u"数量"_s, {}, u"0.###"_s, false, 70),
            GridColumn::text(u"单位"_s, {}, 50),
            GridColumn::number(u"单据金额"_s, u"金额合计"_s, kAmount, true, 90),
            GridColumn::number(u"已收金额"_s, {}, kAmount, true, 90),
            flag,
            GridColumn::text(u"单据类别"_s, {}, 70),
            key};
}

// The object name is the caption itself, e.g. "日期(起)", and the calendar popup uses the same
// yyyy-MM-dd form as the export headings.
QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& day) {
    auto* e = new QDateEdit(day, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(u"yyyy-MM-dd"_s);
    return e;
}

} // namespace

OpenItemWindow::OpenItemWindow(AppContext& ctx, LedgerSide side, Kind kind, QWidget* parent)
    : QueryWindow(ctx, parent), m_side(side), m_kind(kind) {
    const bool reminder = kind == Kind::Reminder;
    auto* grid = new QGridLayout(criteriaArea());
    // A reminder's range starts 180 days before today and a query's starts 30 days before; both
    // end today.
    m_from = dateEdit(criteriaArea(), u"日期(起)"_s, ctx.today().addDays(reminder ? -180 : -30));
    m_to = dateEdit(criteriaArea(), u"日期(止)"_s, ctx.today());
    m_party = new LookupEdit(criteriaArea());
    m_party->setClearWithDelete(true);
    m_party->setMinimumWidth(200);
    registerField(partyCaption(), m_party);
    connect(m_party, &LookupEdit::pickRequested, this, [this] { pickParty(); });
    // The filter lets Enter in the party field run the query (see eventFilter).
    m_party->installEventFilter(this);

    grid->addWidget(new QLabel(u"日期(起)"_s, criteriaArea()), 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(new QLabel(u"日期(止)"_s, criteriaArea()), 0, 2);
    grid->addWidget(m_to, 0, 3);
    grid->addWidget(new QLabel(partyCaption() + u"："_s, criteriaArea()), 1, 0);
    grid->addWidget(m_party, 1, 1, 1, 3);
    if (reminder) {
        m_ageing = new QSpinBox(criteriaArea());
        m_ageing->setObjectName(u"超出帐龄期限天数"_s);
        // The limit is a whole number of days from 0 to 36500, starting at 30, and is passed to
        // overdueOpenItems as it stands.
        m_ageing->setRange(0, 36500);
        m_ageing->setValue(30);
        grid->addWidget(new QLabel(u"超出帐龄期限天数："_s, criteriaArea()), 0, 4);
        grid->addWidget(m_ageing, 0, 5);
    } else {
        auto* radios = new QHBoxLayout;
        // The order 未完成, 已完成, 全部 must match the indices 0, 1, 2 that completionButton uses.
        for (const QString& caption : {u"未完成"_s, u"已完成"_s, u"全部"_s}) {
            auto* b = new QRadioButton(caption, criteriaArea());
            b->setObjectName(caption);
            m_completion << b;
            radios->addWidget(b);
        }
        // 全部 is checked at first, so a query lists finished and unfinished items until the user
        // narrows it.
        m_completion.last()->setChecked(true);
        grid->addLayout(radios, 1, 4, 1, 2);
    }
    // Only the empty column after the criteria stretches, so the fields stay packed to the left.
    grid->setColumnStretch(6, 1);

    result()->setColumns(columnsOf(side, kind));
    result()->setFooterLabel(u"合计"_s);
    // Watching the viewport lets a double-click on an empty grid give a message instead of doing
    // nothing.
    result()->view()->viewport()->installEventFilter(this);
    // DataGrid emits rowActivated only for double-clicks on cells that are not editable.
    connect(result(), &DataGrid::rowActivated, this, [this](int row) { guarded([this, row] { showSource(row); }); });

    // The reminder's 查询 first moves the focus to the party.
    addButton(u"查询"_s, [this] {
        if (m_kind == Kind::Reminder) m_party->setFocus();
        onQuery();
    });
    if (reminder)
        addButton(u"导出"_s, [this] {
            exportGrid(*this, *result(), exportHeadings(), {}, notQueriedMessage());
        });
    addStandardButtons({u"关闭"_s});
    installEnterNavigation();
}

QString OpenItemWindow::partyCaption() const {
    return receivables(m_side) ? u"客户名称"_s : u"供应商名称"_s;
}

// Open maps to index 0, Complete to 1 and anything else to 2. A reminder has no radio buttons and
// gets nullptr, so only the query branch of runQuery may call this.
QRadioButton* OpenItemWindow::completionButton(Completion c) const {
    if (m_completion.isEmpty()) return nullptr;
    return m_completion.value(c == Completion::Open ? 0 : c == Completion::Complete ? 1 : 2);
}

void OpenItemWindow::pickParty() {
    const bool r = receivables(m_side);
    // The picker writes the chosen party's number and name into m_party; the number is what
    // runQuery later reads through idStr.
    openPicker(r ? u"Pub_ListClientForm"_s : u"Pub_ListProviderForm"_s, functionName(),
               into(m_party, r ? u"客户编号"_s : u"供应商编号"_s, r ? u"客户名称"_s : u"供应商名称"_s));
}

void OpenItemWindow::runQuery() {
    OpenItemFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    f.partyNo = m_party->idStr();
    DataSet rows;
    if (m_kind == Kind::Reminder) {
        rows = overdueOpenItems(ctx(), m_side, f, m_ageing->value());
    } else {
        // Open is tested before Complete, and All is the fallback when neither is checked.
        f.completion = completionButton(Completion::Open)->isChecked()       ? Completion::Open
                       : completionButton(Completion::Complete)->isChecked() ? Completion::Complete
                                                                              : Completion::All;
        rows = findOpenItems(ctx(), m_side, f);
    }
    result()->model()->setRows(rows.rows, rows.columns);
}

QList<SheetHeading> OpenItemWindow::exportHeadings() const {
    const QString format = u"yyyy-MM-dd"_s;
    // Row 1 holds the title in column 3 and row 2 the date range across columns 2 to 4. The empty
    // cell in row 3 leaves a blank line before the grid's titles.
    return {{1, 3, receivables(m_side) ? u"(未完成应收款明细表)"_s : u"(未完成应付款明细表)"_s},
            {2, 2, m_from->date().toString(format)},
            {2, 3, u"--至--"_s},
            {2, 4, m_to->date().toString(format)},
            {3, 1, QString()}}; // the grid's titles go in row 4
}

// A receivable opens the delivery note or the return that created it, a
// payable its goods receipt; a display window the program does not have yet
// is said so.
void OpenItemWindow::showSource(int row) {
    const RowModel* rows = result()->model();
    // A negative row or an empty grid ends here with the message, before any column is read.
    if (row < 0 || rows->rowCount() == 0) {
        ctx().prompts().message(kNothingToShow);
        return;
    }
    QString display, number;
    if (receivables(m_side)) {
        // Only 送货单 and 退货单 have a display window; any other kind leaves display empty and falls
        // through to the kNoDisplay message.
        const QString kind = rows->value(row, u"单据类别"_s).toString().trimmed();
        if (kind == u"送货单"_s) display = u"Pro_ShowGoodsForm"_s;
        else if (kind == u"退货单"_s) display = u"Sel_ShowExitProductForm"_s;
        number = rows->value(row, u"对应单号"_s).toString();
    } else {
        display = u"Lib_ShowInLibNoteForm"_s;
        number = rows->value(row, u"入库单号"_s).toString();
    }
    // Without a host window nothing can be opened, and the call returns without a message.
    if (!host()) return;
    FunctionWindow* w = display.isEmpty() ? nullptr : host()->openWindow(display, functionName());
    if (!w) {
        ctx().prompts().message(kNoDisplay);
        return;
    }
    w->showDocument(number.trimmed());
}

bool OpenItemWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the party field runs the query and is consumed, so it does not also move the focus.
    if (watched == m_party && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { onQuery(); });
            return true;
        }
    }
    // A double-click on an empty grid shows the message and is swallowed; with rows present it
    // reaches the grid, which turns it into rowActivated.
    if (watched == result()->view()->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        result()->model()->rowCount() == 0) {
        ctx().prompts().message(kNothingToShow);
        return true;
    }
    return QueryWindow::eventFilter(watched, event);
}

void registerOpenItemWindows(WindowRegistry& registry) {
    using K = OpenItemWindow::Kind;
    // Each name pairs a side with a kind; the factory captures both by value, so every window
    // opened under a name gets the same pair.
    const QList<std::tuple<QString, LedgerSide, K>> windows{
        {u"Cas_FindMustGetMemoryForm"_s, LedgerSide::Receivables, K::Query},
        {u"Cas_FindMustPayMemoryForm"_s, LedgerSide::Payables, K::Query},
        {u"Cas_AlterMustGetMemoryForm"_s, LedgerSide::Receivables, K::Reminder},
        {u"Cas_AlterMustPayMemoryForm"_s, LedgerSide::Payables, K::Reminder}};
    for (const auto& [name, side, kind] : windows)
        registry.add(name, [side, kind](AppContext& ctx) -> FunctionWindow* {
            return new OpenItemWindow(ctx, side, kind);
        });
}

} // namespace tarvik
