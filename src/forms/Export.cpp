#include "forms/Export.h"

#include "core/Transaction.h"
#include "core/Workflow.h"
#include "forms/DataGrid.h"
#include "forms/DataWindow.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace tarvik {

QList<SheetHeading> standardHeadings(const AppContext& ctx, const QString& title) {
    QList<SheetHeading> h;
    h.append({1, 1, ctx.session().organName});
    h.append({2, 1, title});
    h.append({3, 1, u"导出日期：%1"_s.arg(ctx.today().toString(u"yyyy-MM-dd"_s))});
    return h;
}

Result writeGrid(const QString& path, DataGrid& grid, const QList<SheetHeading>& headings,
                 const SheetProgress& progress) {
    RowModel* model = grid.model();
    const QList<int> columns = grid.visibleColumnsInViewOrder();
    SheetExport data;
    data.headings = headings;
    int lastHeadingRow = 0;
    for (const SheetHeading& h : headings) lastHeadingRow = std::max(lastHeadingRow, h.row);
    data.headerRow = lastHeadingRow + 1;
    for (int c : columns) data.headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r : grid.rowsInViewOrder()) {
        QVariantList row;
        for (int c : columns) row << model->value(r, c);
        data.rows << row;
    }
    return writeSheet(path, data, progress);
}

void exportGrid(DataWindow& window, DataGrid& grid, const QList<SheetHeading>& headings, const QString& logText,
                const QString& notQueriedMessage) {
    AppContext& ctx = window.ctx();
    if (!grid.model()->isLoaded()) {
        ctx.prompts().message(notQueriedMessage);
        return;
    }
    const QString path = ctx.prompts().saveFile(u"导出Excel电子表格"_s, QDir::homePath(), u"Excel 工作簿 (*.xlsx)"_s,
                                                window.functionName() + u".xlsx"_s);
    if (path.isEmpty()) return;
    QProgressDialog progress(u"正在导出…"_s, u"取消"_s, 0, 100, &window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const Result r = writeGrid(path, grid, headings, [&](int done, int total) {
        progress.setMaximum(std::max(total, 1));
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!r) {
        ctx.prompts().message(r.message());
        return;
    }
    if (!logText.isEmpty()) {
        Transaction tx(ctx.db());
        addWorkflow(ctx, logText);
        tx.commit();
    }
    ctx.prompts().openExternally(path);
}

} // namespace tarvik
