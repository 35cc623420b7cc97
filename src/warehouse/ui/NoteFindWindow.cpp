/*
 * A generic note query window: a criteria bar, a result grid and buttons. runQuery passes the
 * bar's column, text and dates to the setup's rows function and fills the grid. showSelected opens
 * the setup's display window through the host and shows the note numbered in column 0.
 */
#include "warehouse/ui/NoteFindWindow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

NoteFindWindow::NoteFindWindow(AppContext& ctx, NoteFindSetup setup, QWidget* parent)
    : QueryWindow(ctx, parent), m_setup(std::move(setup)) {
    // The date range starts ten days before today.
    m_criteria = new CriteriaBar(this, {m_setup.criteriaColumns, 0, ctx.today().addDays(-10), ctx.today()});
    result()->setColumns(m_setup.columns);
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showSelected(); });
    addStandardButtons({u"导出"_s, u"退出"_s});
    installEnterNavigation();
}

void NoteFindWindow::runQuery() {
    const DocumentRows rows =
        m_setup.rows(ctx(), m_criteria->column(), m_criteria->text(), m_criteria->from(), m_criteria->to());
    result()->model()->setRows(rows.rows, rows.columns);
}

void NoteFindWindow::showSelected() {
    const int row = result()->currentRow();
    if (row < 0 || result()->model()->rowCount() == 0) {
        ctx().prompts().message(u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        return;
    }
    // Without a host window nothing opens, silently.
    if (!host()) return;
    if (FunctionWindow* w = host()->openWindow(m_setup.display, functionName()))
        w->showDocument(result()->model()->value(row, 0).toString());
}

} // namespace tarvik
