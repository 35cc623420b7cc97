#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tarvik {

// A text placed above the table, 1-based like the heading cells of the
// export windows (row 1 column 3 is C1).
struct SheetHeading {
    int row = 1;
    int column = 1;
    QString text;
};

// What an export writes into worksheet 1: heading cells, the header titles
// in row headerRow from column 1, and one row per record below it.
// Cells keep their type: numbers stay numbers, QDate is written as a date
// shown yyyy-mm-dd, QDateTime as yyyy-mm-dd hh:mm:ss, bool as a boolean,
// anything else as text; null or invalid values leave the cell empty.
struct SheetExport {
    QList<SheetHeading> headings;
    int headerRow = 1;
    QStringList headers;
    QList<QVariantList> rows;
};

// Called now and then while rows are written; returning false cancels.
using SheetProgress = std::function<bool(int done, int total)>;

// Writes an .xlsx file. On cancel the partial file is removed and the
// failure says "导出已取消。". A text longer than the 32,767 characters a cell
// holds is cut to that length; more than 1,048,576 rows or 16,384 columns
// are refused before anything is written.
Result writeSheet(const QString& path, const SheetExport& data, const SheetProgress& progress = {});

} // namespace tarvik
