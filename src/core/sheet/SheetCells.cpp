/*
 * Gathers the non-empty cells a sheet reader reports one by one, checks each against the row,
 * column and cell bounds, and lays them out as a dense rectangle; sheetFailureMessage turns a
 * failure into the text shown. A reader calls add for each cell, then take once; the sink keeps
 * only a reference to the limits, which must outlive it.
 */
#include "core/sheet/SheetCells.h"

namespace tarvik {

QString sheetFailureMessage(const SheetFailure& f, const QString& name) {
    switch (f.kind) {
    case SheetFailure::TooLarge:
        return QStringLiteral("文件“%1”太大，无法导入：%2。").arg(name, f.detail);
    case SheetFailure::NotSheet:
        return QStringLiteral("文件“%1”不是 Excel 电子表格（.xlsx 或 .xls），无法导入。").arg(name);
    case SheetFailure::Encrypted:
        return QStringLiteral("文件“%1”设有密码保护，无法读取。请在 Excel 中取消密码并另存后再导入。").arg(name);
    case SheetFailure::NoSheet:
        return QStringLiteral("文件“%1”中没有工作表，没有可导入的数据。").arg(name);
    case SheetFailure::Corrupt:
    default:
        return QStringLiteral("文件“%1”已损坏或格式不正确，无法读取（%2）。").arg(name, f.detail);
    }
}

// A cell past any bound stops the read at once; cells at a repeated position each count toward
// maxCells.
std::optional<SheetFailure> SheetCellSink::add(int row, int column, QString text, QVariant value) {
    if (text.isEmpty()) return std::nullopt;
    if (row >= m_limits.maxRows) return tooManyRows();
    if (column >= m_limits.maxColumns) return tooManyColumns();
    if (qint64(m_cells.size()) >= m_limits.maxCells) return tooManyCells();
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
    m_cells.append(Cell{row, column, std::move(text), std::move(value)});
    return std::nullopt;
}

std::optional<SheetFailure> SheetCellSink::take(SheetTable* table) {
    *table = SheetTable();
    if (m_cells.isEmpty()) return std::nullopt;
    // Sparse cells can still span a huge rectangle: A1 plus row index 9999, column index 999 gives
    // 10,000 × 1,000 = 10,000,000 cells, over the default 5,000,000.
    const qint64 rows = qint64(m_lastRow) + 1;
    const qint64 columns = qint64(m_lastColumn) + 1;
    if (rows * columns > m_limits.maxCells) return tooManyCells();
    table->rows = QList<QStringList>(rows, QStringList(columns));
    table->values = QList<QVariantList>(rows, QVariantList(columns));
    // A later cell at the same position replaces an earlier one.
    for (Cell& c : m_cells) {
        table->rows[c.row][c.column] = std::move(c.text);
        table->values[c.row][c.column] = std::move(c.value);
    }
    m_cells.clear();
    return std::nullopt;
}

SheetFailure SheetCellSink::tooManyRows() const {
    return {SheetFailure::TooLarge, QStringLiteral("超过 %1 行").arg(m_limits.maxRows)};
}

SheetFailure SheetCellSink::tooManyColumns() const {
    return {SheetFailure::TooLarge, QStringLiteral("超过 %1 列").arg(m_limits.maxColumns)};
}

SheetFailure SheetCellSink::tooManyCells() const {
    return {SheetFailure::TooLarge, QStringLiteral("单元格超过 %1 个").arg(m_limits.maxCells)};
}

} // namespace tarvik
