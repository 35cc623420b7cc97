#pragma once

#include "core/sheet/SheetReader.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tarvik {

// What the .xlsx reader and the .xls reading process share: why a read
// stops, and the collector that turns cells into the table within limits.

// Why a read stops; turned into the message by whoever knows the file's name.
struct SheetFailure {
    enum Kind { Corrupt, TooLarge, NotSheet, Encrypted, NoSheet } kind;
    QString detail;
};
constexpr int kLastSheetFailureKind = SheetFailure::NoSheet;

// The message shown for a failure of the file `name`.
QString sheetFailureMessage(const SheetFailure& failure, const QString& name);

// Collects the cells that hold a value and turns them into the rectangle.
class SheetCellSink {
public:
    explicit SheetCellSink(const SheetLimits& limits) : m_limits(limits) {}

    // Cells with empty text are left out.
    std::optional<SheetFailure> add(int row, int column, QString text, QVariant value);
    // Hands over the rectangle from A1 to the last cell; the sink is empty
    // afterwards.
    std::optional<SheetFailure> take(SheetTable* table);

    SheetFailure tooManyRows() const;
    SheetFailure tooManyColumns() const;
    SheetFailure tooManyCells() const;

private:
    struct Cell {
        int row;
        int column;
        QString text;
        QVariant value;
    };

    const SheetLimits& m_limits;
    QList<Cell> m_cells;
    int m_lastRow = -1;
    int m_lastColumn = -1;
};

} // namespace tarvik
