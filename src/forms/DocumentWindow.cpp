/*
 * Builds the two kinds of data window. DocumentWindow lays out a number-and-date row, a header
 * group box and an editable line grid, and its m_new flag gates editing, adding and removing
 * lines, and saving. A document moves from onNew through edits to onSave, which calls
 * saveDocument, or to onCancel, and both end read-only. QueryWindow stacks criteria above a
 * sortable read-only result grid. It runs its query once on first show and, after each query,
 * re-selects the previous row by its first-column key.
 */
#include "forms/DocumentWindow.h"

#include "forms/DataGrid.h"
#include "forms/Export.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

DocumentWindow::DocumentWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    auto* top = new QHBoxLayout;
    m_number = new QLabel(this);
    m_number->setObjectName(u"NoteNo"_s);
    m_number->setMinimumWidth(150);
    m_date = new QDateEdit(ctx.today(), this);
    m_date->setObjectName(u"单据日期"_s);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"yyyy-MM-dd"_s);
    top->addWidget(new QLabel(u"单号："_s, this));
    top->addWidget(m_number);
    top->addStretch();
    top->addWidget(new QLabel(u"日期："_s, this));
    top->addWidget(m_date);
    body()->addLayout(top);
    m_header = new QGroupBox(this);
    m_header->setObjectName(u"HeaderArea"_s);
    body()->addWidget(m_header);
    m_detail = new DataGrid(this);
    m_detail->setObjectName(u"SubTable"_s);
    m_detail->setPrompts(&ctx.prompts());
    body()->addWidget(m_detail, 1);
    // Removes a line only while a document is open and the grid has rows, and goes through press
    // with the 删除 caption instead of calling onDeleteLine directly.
    const auto removeLine = [this] {
        if (m_new && m_detail->model()->rowCount() > 0) press(u"删除"_s);
    };
    connect(m_detail, &DataGrid::deletePressed, this, removeLine);
    // The add gestures: a double-click on the viewport (QTableView reports
    // only those on items), Insert, and the context menu.
    QTableView* view = m_detail->view();
    // The filter on the viewport, not the view, sees double-clicks on the grid's empty area too.
    view->viewport()->installEventFilter(this);
    auto* add = new QAction(u"添加"_s, view);
    add->setShortcut(Qt::Key_Insert);
    // Insert fires only while the view itself has focus, so Insert in the header editors does not
    // add a line.
    add->setShortcutContext(Qt::WidgetShortcut);
    connect(add, &QAction::triggered, this, [this] { addLine(); });
    auto* remove = new QAction(u"删除"_s, view);
    connect(remove, &QAction::triggered, this, removeLine);
    view->addActions({add, remove});
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The window starts read-only until 新建.
    setEditing(false);
}

void DocumentWindow::addLine() {
    // Does nothing unless a document is open and an adder was set with setLineAdder.
    if (m_new && m_addLine) guarded(m_addLine);
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_detail && watched == m_detail->view()->viewport() && event->type() == QEvent::MouseButtonDblClick && m_new &&
        m_addLine) {
        addLine();
        // The double-click is consumed here and never reaches DataWindow's filter.
        return true;
    }
    return DataWindow::eventFilter(watched, event);
}

QString DocumentWindow::documentNo() const { return m_number->text(); }

void DocumentWindow::setNumber(const QString& number) { m_number->setText(number); }

void DocumentWindow::addStandardButtons(const QStringList& which) {
    // An empty list means all six standard buttons.
    const QStringList all =
        which.isEmpty() ? QStringList{u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s, u"取消"_s, u"退出"_s} : which;
    for (const QString& caption : all) {
        // Matches on the trimmed caption while the button keeps the caption as given; captions
        // that match no key add no button.
        const QString key = caption.trimmed();
        if (key == u"新建"_s) addButton(caption, [this] { onNew(); });
        else if (key == u"删除"_s) addButton(caption, [this] { onDeleteLine(); });
        else if (key == u"保存"_s) addButton(caption, [this] { onSave(); });
        else if (key == u"打印"_s) addButton(caption, [this] { print(); });
        else if (key == u"取消"_s || key == u"撤消"_s) addButton(caption, [this] { onCancel(); });
        else if (key == u"退出"_s || key == u"关闭"_s) addButton(caption, [this] { closeWindow(); });
    }
}

void DocumentWindow::setEditing(bool on) {
    m_header->setEnabled(on);
    m_date->setEnabled(on);
    // Disabling the group box disables every header editor inside it; the lines become read-only
    // through the model.
    m_detail->model()->setReadOnly(!on);
}

void DocumentWindow::onNew() {
    // A second 新建 while one is open only warns and keeps the unsaved entry.
    if (m_new) {
        ctx().prompts().message(m_texts.newWhileNew);
        return;
    }
    clearHeader();
    m_detail->model()->setRows({});
    m_date->setDate(ctx().today());
    // previewNumber is asked before m_new is set, and beginNew runs only once editing is on.
    setNumber(previewNumber());
    m_new = true;
    setEditing(true);
    beginNew();
    if (QWidget* w = firstInput()) w->setFocus();
}

void DocumentWindow::onDeleteLine() {
    if (!m_new) return;
    RowModel* m = m_detail->model();
    if (m->rowCount() == 0) return;
    int row = m_detail->currentRow();
    // With no current row the last row goes: with 3 rows and none selected, row 2 is removed.
    if (row < 0) row = m->rowCount() - 1;
    m->removeRow(row);
}

void DocumentWindow::onSave() {
    if (!m_new) {
        ctx().prompts().message(m_texts.saveWithoutNew);
        return;
    }
    // Commits an open cell editor so its value is in the model before saveDocument reads the
    // lines.
    m_detail->commitEdits();
    if (!m_date->date().isValid()) m_date->setDate(ctx().today());
    const ResultOf<QString> r = saveDocument();
    if (!r) {
        // On failure m_new stays true and editing stays on, so the entry can be corrected and
        // saved again.
        accept(r.status()); // the window stays in new mode to be corrected
        return;
    }
    setNumber(r.value());
    // The stored number replaces the preview and the window returns to read-only.
    m_new = false;
    setEditing(false);
    ctx().prompts().notice(m_texts.saved);
    afterSave();
}

void DocumentWindow::onCancel() {
    // Discards the entry without asking, and also runs when no document is open.
    m_new = false;
    clearHeader();
    setNumber(QString());
    m_date->setDate(ctx().today());
    m_detail->model()->setRows({});
    setEditing(false);
}

// ---------------------------------------------------------------- query window

QueryWindow::QueryWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    m_criteria = new QGroupBox(this);
    m_criteria->setObjectName(u"CriteriaArea"_s);
    m_result = new DataGrid(this);
    m_result->setObjectName(u"DataQuery"_s);
    m_result->setPrompts(&ctx.prompts());
    m_result->setSortingEnabled(true);
    // The result cells never open an editor.
    m_result->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body()->addWidget(m_criteria);
    body()->addWidget(m_result, 1);
}

void QueryWindow::addStandardButtons(const QStringList& which) {
    const QStringList all = which.isEmpty() ? QStringList{u"查询"_s, u"打印"_s, u"导出"_s, u"退出"_s} : which;
    for (const QString& caption : all) {
        const QString key = caption.trimmed();
        if (key == u"查询"_s) addButton(caption, [this] { onQuery(); });
        else if (key == u"打印"_s) addButton(caption, [this] { print(); });
        else if (key == u"导出"_s) addButton(caption, [this] { onExport(); });
        else if (key == u"退出"_s || key == u"关闭"_s) addButton(caption, [this] { closeWindow(); });
    }
}

void QueryWindow::showEvent(QShowEvent* event) {
    DataWindow::showEvent(event);
    // Only a first show runs the query; later shows keep whatever was last queried.
    if (!m_queried) guarded([this] { onQuery(); });
}

void QueryWindow::onQuery() {
    m_queried = true;
    const RowModel* rows = m_result->model();
    const int current = m_result->currentRow();
    // The key comes from column 0 of the current row and is taken before runQuery replaces the
    // rows.
    const QVariant key = current >= 0 ? rows->value(current, 0) : QVariant();
    runQuery();
    // Finds the key again by the first column's name: if "A003" was current and is now at row 5,
    // row 5 is selected; if it is gone, findRow gives -1 and no row is selected.
    if (const int again = key.isValid() ? rows->findRow(rows->columns().value(0).name, key) : -1; again >= 0)
        m_result->selectRow(again);
}

void QueryWindow::showSelected(const QString& kind, const QString& keyColumn) {
    const int row = m_result->currentRow();
    // Shows the hint when no row is current or the result is empty.
    if (row < 0 || m_result->model()->rowCount() == 0) {
        ctx().prompts().message(u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        return;
    }
    // Without a host, nothing opens and no message is shown.
    if (!host()) return;
    if (FunctionWindow* w = host()->openWindow(kind, functionName()))
        w->showDocument(m_result->model()->value(row, keyColumn).toString());
}

void QueryWindow::onExport() {
    // The export gets the message exportGrid uses when nothing has been queried.
    exportGrid(*this, *m_result, standardHeadings(ctx(), functionName()), exportLogText(), notQueriedMessage());
}

} // namespace tarvik
