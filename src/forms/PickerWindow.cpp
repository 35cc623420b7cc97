/*
 * Builds a picker window: a tool bar of 查询, 选择 and 关闭, a search row, a read-only grid and a hint
 * line. query runs the subclass's list, and choose passes the current row, or the first, to the
 * deliver callback set by setCaller, closing the window unless it stays open. TablePicker's list
 * builds a SELECT from its setup, filtered by the organ code and the search text.
 */
#include "forms/PickerWindow.h"

#include "core/Database.h"
#include "core/DbError.h"
#include "core/Text.h"
#include "forms/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

PickerWindow::PickerWindow(AppContext& ctx, QWidget* parent) : FunctionWindow(ctx, parent) {
    // Matches the 45, 45 position showEvent gives the window's frame.
    setPlacementOffset(45);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto makeButton = [&](const QString& caption, QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new QToolButton(bar);
        b->setObjectName(caption.trimmed());
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Buttons never take the focus, so it stays in the search box or the grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("hint", hint);
        // The hint property is shown in the status line when the mouse enters the widget, through
        // eventFilter.
        b->installEventFilter(this);
        bar->addWidget(b);
        return b;
    };
    m_query = makeButton(u"查询"_s, QStyle::SP_FileDialogListView, u"按下本按钮将会按条件进行查询!"_s);
    m_choose = makeButton(u"选择"_s, QStyle::SP_DialogOkButton, u"按下本按钮将会将取得选中记录,返回父窗口并关闭本窗口!"_s);
    m_close = makeButton(u"关闭"_s, QStyle::SP_DialogCloseButton, u"按下本按钮将会关闭本窗口!"_s);
    layout->addWidget(bar);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(6, 2, 6, 2);
    m_column = new QComboBox(this);
    m_column->setObjectName(u"条件类别"_s);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"查询条件"_s);
    m_search->setProperty("hint", u"在本输入框中输入查询条件后按回车即执行查询!"_s);
    m_search->installEventFilter(this);
    searchRow->addWidget(new QLabel(u"查询条件"_s, this));
    searchRow->addWidget(m_column);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);
    // The search box gets the focus when the window first opens, so a condition can be typed at
    // once.
    setOpeningFocus(m_search);

    m_grid = new DataGrid(this);
    m_grid->setPrompts(&ctx.prompts());
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->view()->setProperty("hint", u"双击选中的记录将会取得选中记录并返回父窗口!"_s);
    m_grid->view()->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(u"操作提示"_s, status));
    m_hint = new QLabel(status);
    status->addWidget(m_hint, 1);
    layout->addWidget(status);

    connect(m_query, &QToolButton::clicked, this, &PickerWindow::query);
    connect(m_search, &QLineEdit::returnPressed, this, &PickerWindow::query);
    connect(m_choose, &QToolButton::clicked, this, &PickerWindow::choose);
    // Activating a row is the same as pressing 选择.
    connect(m_grid, &DataGrid::rowActivated, this, [this](int) { choose(); });
    connect(m_close, &QToolButton::clicked, this, &FunctionWindow::closeWindow);
    resize(620, 420);
}

QString PickerWindow::hintText() const { return m_hint->text(); }

void PickerWindow::hideSearchRow() {
    for (QWidget* w : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_column)}) w->hide();
    // The label is found by its text, since no member points to it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == u"查询条件"_s) l->hide();
    if (auto* bar = findChild<QToolBar*>()) {
        // A widget added to a tool bar is hidden through its action; hiding the button itself
        // would not take it off the bar.
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == m_query) a->setVisible(false);
    }
}

// Only DbError is caught and shown as an error; other exceptions pass on.
void PickerWindow::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const DbError& e) {
        ctx().prompts().error(e.message());
    }
}

void PickerWindow::setCaller(QWidget* caller, std::function<Result(const RowModel&, int)> deliver, bool staysOpen) {
    m_caller = caller;
    m_deliver = std::move(deliver);
    m_staysOpen = staysOpen;
}

void PickerWindow::query() {
    guarded([this] { list(); });
}

void PickerWindow::choose() {
    RowModel* rows = m_grid->model();
    // An empty list shows m_emptyMessage and delivers nothing.
    if (rows->rowCount() == 0) {
        ctx().prompts().message(m_emptyMessage);
        return;
    }
    // An unknown tag, or a caller closed meanwhile, changes nothing.
    if (!m_knownTags.contains(m_tag) || !m_caller || !m_deliver) return;
    int row = m_grid->currentRow();
    // No current row means the first row is delivered.
    if (row < 0) row = 0;
    Result r;
    guarded([&] { r = m_deliver(*rows, row); });
    // A refused delivery leaves the picker open so another row can be chosen.
    if (!r) {
        ctx().prompts().message(r.message());
        return;
    }
    if (!m_staysOpen) closeWindow();
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* event) {
    // The last hint stays shown after the mouse leaves.
    if (event->type() == QEvent::Enter) {
        const QString hint = watched->property("hint").toString();
        if (!hint.isEmpty()) m_hint->setText(hint);
    }
    // Passed on so FunctionWindow still handles Ctrl+F4 for the watched widgets.
    return FunctionWindow::eventFilter(watched, event);
}

void PickerWindow::showEvent(QShowEvent* event) {
    FunctionWindow::showEvent(event);
    // Placed after the base showEvent has moved the focus, and only when the window sits in an MDI
    // frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(45, 45);
}

// ---------------------------------------------------------------- table picker

TablePicker::TablePicker(AppContext& ctx, TablePickerSetup setup, QWidget* parent)
    : PickerWindow(ctx, parent), m_setup(std::move(setup)) {
    // Columns, accepted tags, the empty-choice text, the search columns (label shown, column name
    // as data) and the caption all come from the setup.
    m_grid->setColumns(m_setup.columns);
    setKnownTags(m_setup.knownTags);
    if (!m_setup.emptyChooseMessage.isEmpty()) setEmptyChooseMessage(m_setup.emptyChooseMessage);
    for (const auto& [label, column] : m_setup.searchColumns) m_column->addItem(label, column);
    // The column chooser is shown only when there is more than one column to search.
    m_column->setVisible(m_setup.searchColumns.size() > 1);
    setWindowTitle(m_setup.caption);
}

void TablePicker::list(const QString& condition) {
    QStringList names;
    for (const GridColumn& c : m_setup.columns) names << c.name;
    // Table, columns and conditions are the program's own text; values are bound.
    QString sql = u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + m_setup.table + u" WHERE 机构编号 = ?"_s;
    // The organ code is always the first bound value, matching the first placeholder.
    QVariantList values{ctx().organCode()};
    if (!m_setup.fixedCondition.isEmpty()) sql += u" AND ("_s + m_setup.fixedCondition + u")"_s;
    const QString searchColumn = m_column->currentData().toString();
    // A condition passed in, with conditionIsExactName set, is matched exactly against the first
    // search column; otherwise the condition, or failing that the typed text, is matched with LIKE
    // against the chosen column. Typed "abc" adds "AND column LIKE ?" bound to
    // containsPattern("abc").
    if (!condition.isEmpty() && m_setup.conditionIsExactName && !m_setup.searchColumns.isEmpty()) {
        sql += u" AND "_s + m_setup.searchColumns.first().second + u" = ?"_s;
        values << condition;
    } else {
        const QString text = condition.isEmpty() ? m_search->text().trimmed() : condition;
        if (!text.isEmpty() && !searchColumn.isEmpty()) {
            sql += u" AND "_s + searchColumn + u" LIKE ?"_s + likeEscapeClause();
            values << containsPattern(text);
        }
    }
    if (!m_setup.orderBy.isEmpty()) sql += u" ORDER BY "_s + m_setup.orderBy;
    auto q = std::make_unique<Query>(ctx().db(), sql);
    q->bindAll(values).exec();
    m_grid->model()->setSource(querySource(std::move(q)));
    // The first row is selected so 选择 has a row at once.
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
}

} // namespace tarvik
