#pragma once

#include "core/sheet/SheetWriter.h"
#include "core/Session.h"

namespace tarvik {

class DataGrid;
class DataWindow;

// The heading cells above an exported list: the company and the list's title.
QList<SheetHeading> standardHeadings(const AppContext& ctx, const QString& title);

// Exports the grid's visible columns and rows, in the order shown, to a
// spreadsheet the user names, then opens it; `logText` (when not empty) goes
// to the operation log. The caller has passed the rights gate.
void exportGrid(DataWindow& window, DataGrid& grid, const QList<SheetHeading>& headings, const QString& logText,
                const QString& notQueriedMessage);

// The export without dialogs (the file is given); used by exportGrid and tests.
Result writeGrid(const QString& path, DataGrid& grid, const QList<SheetHeading>& headings,
                 const SheetProgress& progress = {});

} // namespace tarvik
