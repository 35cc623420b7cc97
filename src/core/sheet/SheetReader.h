#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvik {

// Bounds on what a read accepts, so that a hostile or broken file cannot
// exhaust memory. Each bound that is hit refuses the whole file and says so.
struct SheetLimits {
    int maxRows = 1048576;
    int maxColumns = 16384;
    // Rows × columns of the table handed back.
    qint64 maxCells = 5'000'000;
    // File size, and the sum of the parts inflated from an .xlsx.
    qint64 maxBytes = 256LL * 1024 * 1024;
    // An .xls file is read by a process of its own (tarvik_xlsread), so that
    // a fault of the .xls library on a damaged file ends only that process.
    // It may use this much CPU time, twice as much time on the clock, and
    // this much address space; beyond that the file is refused.
    int xlsSeconds = 60;
    qint64 xlsMemoryBytes = 3LL * 1024 * 1024 * 1024;
};

// The first worksheet as a rectangle from A1 to the last row and column that
// hold a value; cells without a value are empty.
struct SheetTable {
    // Each cell as the import windows read it: text as is, numbers as
    // sheetNumberText(), dates as yyyy-MM-dd (with hh:mm:ss when they have a
    // time), booleans as TRUE/FALSE, errors as shown (#N/A).
    QList<QStringList> rows;
    // The same cells typed: double, bool, QDate, QDateTime, QTime or QString;
    // invalid for an empty cell.
    QList<QVariantList> values;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    // 0-based; empty outside the table.
    QString text(int row, int column) const;
};

// Reads the first worksheet of an .xlsx or .xls file. The kind is told by
// the content (zip or compound document), not by the extension. Every
// failure carries the message to show. An .xls file is read in a separate
// process (see SheetLimits): a damaged one that makes it crash or hang is
// refused like any other damaged file.
ResultOf<SheetTable> readSheet(const QString& path, const SheetLimits& limits = {});

// The same for a file already in memory; displayName names it in messages.
ResultOf<SheetTable> readSheetData(const QByteArray& bytes, const QString& displayName,
                                   const SheetLimits& limits = {});

} // namespace tarvik
