#pragma once

#include "core/sheet/SheetWriter.h"
#include "core/Session.h"

#include <QDate>

namespace tarvik {

class DataGrid;
class DataWindow;

// The heading cells above an exported list: the company and the list's title.
QList<SheetHeading> standardHeadings(const AppContext& ctx, const QString& title);

// The heading cells above a document query's list: the title at row 1
// column 3, the criteria column, " : " and its text in row 2, the dates with
// "--至--" between them in row 3; the column titles come in row 5.
QList<SheetHeading> criteriaHeadings(const QString& title, const QString& column, const QString& text,
                                     const QDate& from, const QDate& to);

// Exports the grid's visible columns and rows, in the order shown, to a
// spreadsheet the user names, then opens it; `logText` (when not empty) goes
// to the operation log. The caller has passed the rights gate.
void exportGrid(DataWindow& window, DataGrid& grid, const QList<SheetHeading>& headings, const QString& logText,
                const QString& notQueriedMessage);

// The export without dialogs (the file is given); used by exportGrid and tests.
Result writeGrid(const QString& path, DataGrid& grid, const QList<SheetHeading>& headings,
                 const SheetProgress& progress = {});

} // namespace tarvik
