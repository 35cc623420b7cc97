/*
 * Builds the spreadsheet export of a grid: heading cells are made by standardHeadings or
 * criteriaHeadings, writeGrid turns the grid's visible columns and rows, in view order, into a
 * SheetExport of typed cells and hands it to writeSheet, and exportGrid wraps that in the save
 * dialog, a cancellable progress dialog, the operation log and the opening of the written file.
 * The column titles always go in the row after the lowest heading row.
 */
#include "forms/Export.h"

#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/Renderer.h"
#include "forms/DataGrid.h"
#include "forms/DataWindow.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvik {

// Three rows in column 1: the session's organ name, the title and today's date as yyyy-MM-dd.
QList<SheetHeading> standardHeadings(const AppContext& ctx, const QString& title) {
    QList<SheetHeading> h;
    h.append({1, 1, ctx.session().organName});
    h.append({2, 1, title});
    h.append({3, 1, u"导出日期：%1"_s.arg(ctx.today().toString(u"yyyy-MM-dd"_s))});
    return h;
}

QList<SheetHeading> criteriaHeadings(const QString& title, const QString& column, const QString& text,
                                     const QDate& from, const QDate& to) {
    const QString f = u"yyyy-MM-dd"_s;
    // The empty cell at row 4 pushes the column titles to row 5 in writeGrid (lowest heading row
    // 4, plus one).
    return {{1, 3, title},          {2, 1, column}, {2, 2, u" : "_s},        {2, 3, text},
            {3, 1, from.toString(f)}, {3, 2, u"--至--"_s}, {3, 3, to.toString(f)}, {4, 1, QString()}};
}

namespace {

// A cell typed as the grid shows it: a flag reads 是 or 否; the values of a
// date column become spreadsheet dates (with the time when the column shows
// one), whatever form the backend returned them in; a date-time at midnight
// in a column without a format is a date, as the grid shows it.
QVariant sheetValue(const QVariant& value, const GridColumn& column) {
    // Flag columns are written as the formatted text, not as the stored value.
    if (column.format == kFlagFormat) return formatCell(value, column.format);
    static const QRegularExpression dateLetters(u"[yMd]"_s);
    static const QRegularExpression timeLetters(u"[Hhms]"_s);
    const bool dateColumn = column.format.contains(dateLetters);
    // A value in a column whose format has no y, M or d passes unchanged unless it is a QDateTime.
    if (!dateColumn && value.metaType().id() != QMetaType::QDateTime) return value;
    const std::optional<QDateTime> dt = asDateTime(value);
    if (!dt) return value;
    // A date column keeps the time only when its format has H, h, m or s: "yyyy-MM-dd" writes a
    // date, "yyyy-MM-dd HH:mm" a date-time. Without a format, 00:00 becomes a date and any other
    // time stays.
    const bool showsTime = dateColumn ? column.format.contains(timeLetters) : dt->time() != QTime(0, 0);
    return showsTime ? QVariant(*dt) : QVariant(dt->date());
}

} // namespace

Result writeGrid(const QString& path, DataGrid& grid, const QList<SheetHeading>& headings,
                 const SheetProgress& progress) {
    RowModel* model = grid.model();
    const QList<int> columns = grid.visibleColumnsInViewOrder();
    SheetExport data;
    data.headings = headings;
    int lastHeadingRow = 0;
    // With headings in rows 1 to 3 the column titles land in row 4; with no headings they land in
    // row 1.
    for (const SheetHeading& h : headings) lastHeadingRow = std::max(lastHeadingRow, h.row);
    data.headerRow = lastHeadingRow + 1;
    for (int c : columns) data.headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r : grid.rowsInViewOrder()) {
        QVariantList row;
        // Cells are looked up by model column c, so the grid's column order and hidden columns
        // shape the sheet while the values keep their column's format rules.
        for (int c : columns) row << sheetValue(model->value(r, c), model->columns().at(c));
        data.rows << row;
    }
    return writeSheet(path, data, progress);
}

void exportGrid(DataWindow& window, DataGrid& grid, const QList<SheetHeading>& headings, const QString& logText,
                const QString& notQueriedMessage) {
    AppContext& ctx = window.ctx();
    // Nothing has been queried yet, so there is nothing to export; no file dialog is shown.
    if (!grid.model()->isLoaded()) {
        ctx.prompts().message(notQueriedMessage);
        return;
    }
    const QString path = ctx.prompts().saveFile(u"导出Excel电子表格"_s, QDir::homePath(), u"Excel 工作簿 (*.xlsx)"_s,
                                                window.functionName() + u".xlsx"_s);
    // An empty path means the user cancelled the save dialog.
    if (path.isEmpty()) return;
    QProgressDialog progress(u"正在导出…"_s, u"取消"_s, 0, 100, &window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const Result r = writeGrid(path, grid, headings, [&](int done, int total) {
        // The maximum is kept at least 1, so an empty export never gives the 0..0 range a
        // QProgressDialog shows as a busy bar.
        progress.setMaximum(std::max(total, 1));
        progress.setValue(done);
        QApplication::processEvents();
        // processEvents keeps the dialog painted and its 取消 button live; the return value answers
        // whether to go on, false once 取消 was pressed.
        return !progress.wasCanceled();
    });
    // The progress dialog is taken down before any message box appears.
    progress.reset();
    if (!r) {
        ctx.prompts().message(r.message());
        return;
    }
    // The log entry is written only after a successful export, inside its own transaction.
    if (!logText.isEmpty()) {
        Transaction tx(ctx.db());
        addWorkflow(ctx, logText);
        tx.commit();
    }
    const QString name = QDir::toNativeSeparators(path);
    ctx.prompts().notice(u"导出完成，已保存到文件：%1"_s.arg(name));
    // The file is already saved at this point; a failure to open it only adds a message naming
    // where it is.
    if (!ctx.prompts().openExternally(path))
        ctx.prompts().message(u"导出的文件已保存在“%1”，但没有找到可以打开它的电子表格程序。"_s.arg(name));
}

} // namespace tarvik
