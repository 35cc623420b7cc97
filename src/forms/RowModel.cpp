/*
 * Turns query results or whole lists into grid rows and formats their cells. A RowModel keeps each
 * row as a value list in the order of its GridColumns. setRows and setSource map incoming columns
 * onto that order by name, ignoring case. A QuerySource hands an executed query over in batches of
 * 256, which the view pulls through canFetchMore and fetchMore until the query runs out. Edits go
 * through setData to setValue and then to the recalc callback, and every change to rows or values
 * emits totalsChanged so footers can sum again.
 */
#include "forms/RowModel.h"

#include "core/Database.h"
#include "core/Rounding.h"
#include "core/report/Renderer.h"

#include <QBrush>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace tarvik {

GridColumn GridColumn::text(const QString& name, const QString& title, int width) {
    GridColumn c;
    c.name = name;
    c.title = title;
    c.width = width;
    return c;
}

// Number columns are right aligned and marked numeric, so setData accepts only numbers for them.
GridColumn GridColumn::number(const QString& name, const QString& title, const QString& format, bool sum, int width) {
    GridColumn c;
    c.name = name;
    c.title = title;
    c.format = format;
    c.sum = sum;
    c.width = width;
    c.align = Qt::AlignRight | Qt::AlignVCenter;
    c.numeric = true;
    return c;
}

GridColumn GridColumn::date(const QString& name, const QString& title, int width) {
    GridColumn c;
    c.name = name;
    c.title = title;
    c.format = u"yyyy-MM-dd"_s;
    c.width = width;
    return c;
}

// formatCell recognises the flag format and prints 是 or 否 instead of passing the value to the
// report formatter.
GridColumn GridColumn::flag(const QString& name, const QString& title, int width) {
    GridColumn c;
    c.name = name;
    c.title = title;
    c.format = QString::fromUtf16(kFlagFormat);
    c.width = width;
    c.align = Qt::AlignCenter;
    return c;
}

QString formatCell(const QVariant& value, const QString& format) {
    if (format == QStringView(kFlagFormat)) {
        // An invalid value shows as an empty cell, not as 否.
        if (!value.isValid()) return {};
        const QString text = value.toString().trimmed();
        const bool set = text == u"是"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0 || text.toDouble() != 0;
        return set ? u"是"_s : u"否"_s;
    }
    // Any other format, an empty one included, goes to the report formatter, so grid cells and
    // printed reports read alike.
    return formatReportValue(value, format);
}

namespace {

class QuerySource : public RowSource {
public:
    // Column names are read once from the executed query's record, and fetch returns values by
    // position in this order.
    explicit QuerySource(std::unique_ptr<Query> q) : m_query(std::move(q)) {
        const QSqlRecord rec = m_query->raw().record();
        for (int i = 0; i < rec.count(); ++i) m_columns << rec.fieldName(i);
    }
    QStringList columns() const override { return m_columns; }
    bool fetch(int max, QList<QVariantList>& out) override {
        // Once the query has run out it is gone, so later calls return false without touching it.
        if (m_done) return false;
        for (int n = 0; n < max; ++n) {
            if (!m_query->next()) {
                m_done = true;
                m_query.reset(); // frees the statement (and SQLite's read snapshot)
                // Rows read earlier in this batch are already in out, so a false return can still
                // carry a partial batch.
                return false;
            }
            QVariantList row;
            row.reserve(m_columns.size());
            for (int i = 0; i < m_columns.size(); ++i) row << m_query->value(i);
            out << row;
        }
        // A full batch returns true even when no rows remain; the next call then returns false and
        // adds nothing.
        return true;
    }

private:
    std::unique_ptr<Query> m_query;
    QStringList m_columns;
    bool m_done = false;
};

// Rows read per fetch, both for the first screen in setSource and for each fetchMore.
constexpr int kBatch = 256;

} // namespace

std::unique_ptr<RowSource> querySource(std::unique_ptr<Query> executed) {
    return std::make_unique<QuerySource>(std::move(executed));
}

RowModel::RowModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows are stored by column position, so changing the columns drops all rows and any source, and
// the model counts as not loaded.
void RowModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    m_source.reset();
    m_loaded = false;
    endResetModel();
}

int RowModel::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// For each grid column, the index of the same name (case ignored) in names, or -1; when a name
// repeats in names, the last one wins.
static QList<int> mapColumns(const QList<GridColumn>& columns, const QStringList& names) {
    QList<int> map;
    for (const GridColumn& c : columns) {
        int found = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(c.name, Qt::CaseInsensitive) == 0) found = i;
        map << found;
    }
    return map;
}

static QVariantList reorder(const QVariantList& in, const QList<int>& map) {
    QVariantList out;
    out.reserve(map.size());
    // Example: with columns (编号, 名称) and names (名称, 编号, 备注) the map is (1, 0), so the row (A, 1,
    // x) becomes (1, A); a column absent from names gets a null value.
    for (int i : map) out << (i >= 0 ? in.value(i) : QVariant());
    return out;
}

void RowModel::setRows(const QList<QVariantList>& rows, const QStringList& names) {
    beginResetModel();
    m_source.reset();
    m_rows.clear();
    // Without names, the rows are taken as already in column order.
    if (names.isEmpty()) {
        m_rows = rows;
    } else {
        const QList<int> map = mapColumns(m_columns, names);
        for (const QVariantList& r : rows) m_rows << reorder(r, map);
    }
    m_loaded = true;
    endResetModel();
    emit totalsChanged();
}

void RowModel::setSource(std::unique_ptr<RowSource> source) {
    beginResetModel();
    m_rows.clear();
    // The map is built from the source's column names before the first fetch, so every batch is
    // reordered the same way.
    m_sourceMap = mapColumns(m_columns, source->columns());
    m_source = std::move(source);
    m_loaded = true;
    QList<QVariantList> batch;
    // The first batch is read at once; a source that runs out here is dropped, so canFetchMore
    // reports false and no fetch follows.
    if (!m_source->fetch(kBatch, batch)) m_source.reset();
    for (const QVariantList& r : batch) m_rows << reorder(r, m_sourceMap);
    endResetModel();
    emit totalsChanged();
}

void RowModel::fetchAll() {
    while (m_source) fetchMore({});
}

void RowModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_source.reset();
    m_loaded = false;
    endResetModel();
    emit totalsChanged();
}

bool RowModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_source != nullptr; }

void RowModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_source) return;
    QList<QVariantList> batch;
    const bool more = m_source->fetch(kBatch, batch);
    if (!batch.isEmpty()) {
        // Example: with 256 rows shown and a batch of 100, rows 256 to 355 are announced to the
        // views.
        beginInsertRows({}, m_rows.size(), m_rows.size() + batch.size() - 1);
        for (const QVariantList& r : batch) m_rows << reorder(r, m_sourceMap);
        endInsertRows();
    }
    if (!more) m_source.reset();
    emit totalsChanged();
}

QVariant RowModel::value(int row, const QString& column) const { return value(row, columnIndex(column)); }

QVariant RowModel::value(int row, int column) const {
    // Out-of-range rows and unknown columns (-1 from columnIndex) give a null value, and so does a
    // row shorter than the column, through QList::value.
    if (row < 0 || row >= m_rows.size() || column < 0) return {};
    return m_rows[row].value(column);
}

void RowModel::setValue(int row, const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    if (row < 0 || row >= m_rows.size() || c < 0) return;
    QVariantList& r = m_rows[row];
    while (r.size() <= c) r << QVariant();
    r[c] = value;
    emit dataChanged(index(row, c), index(row, c));
    emit totalsChanged();
}

int RowModel::appendRow(const QVariantList& values) {
    const int at = m_rows.size();
    beginInsertRows({}, at, at);
    QVariantList r = values;
    while (r.size() < m_columns.size()) r << QVariant();
    m_rows << r;
    endInsertRows();
    m_loaded = true;
    emit totalsChanged();
    return at;
}

void RowModel::removeRow(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit totalsChanged();
}

int RowModel::findRow(const QString& column, const QVariant& value) const {
    const int c = columnIndex(column);
    // Values are compared as text, so the number 5 matches the text 5; the first matching row is
    // returned, or -1 when none matches.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(c).toString() == value.toString()) return i;
    return -1;
}

double RowModel::sum(const QString& column) const {
    const int c = columnIndex(column);
    double s = 0;
    // Cells that are null or not numbers add 0.
    for (const QVariantList& r : m_rows) s += r.value(c).toDouble();
    return roundTo(s, 6);
}

void RowModel::setReadOnly(bool ro) {
    m_readOnly = ro;
    // Every cell is reported changed so that views ask flags again and enable or disable editing.
    if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_columns.size() - 1));
}

int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int RowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const GridColumn& c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: return formatCell(value(index.row(), index.column()), c.format);
    case Qt::EditRole: return value(index.row(), index.column());
    case Qt::ToolTipRole: // the whole text of a cell too narrow for it
        // Numeric and formatted columns get no tooltip, since their shown text differs from the
        // stored value.
        if (c.numeric || !c.format.isEmpty()) return {};
        return value(index.row(), index.column()).toString();
    case Qt::TextAlignmentRole: return int(c.align);
    case Qt::BackgroundRole:
        if (m_rowColour) {
            const QColor col = m_rowColour(*this, index.row());
            // A callback that returns an invalid colour leaves the grid's own background.
            if (col.isValid()) return QBrush(col);
        }
        return {};
    case Qt::ForegroundRole:
        if (m_rowTextColour) {
            const QColor col = m_rowTextColour(*this, index.row());
            if (col.isValid()) return QBrush(col);
        }
        return {};
    default: return {};
    }
}

bool RowModel::setData(const QModelIndex& index, const QVariant& v, int role) {
    // Only edit-role writes to cells that flags marks editable are taken.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const QString column = m_columns[index.column()].name;
    QVariant stored = v;
    if (m_columns[index.column()].numeric) {
        bool ok = false;
        // Blank input stores 0, text that is not a number refuses the edit, and 12.5 is stored as
        // the double 12.5.
        const double d = v.toString().trimmed().isEmpty() ? 0.0 : v.toString().toDouble(&ok);
        if (!ok && !v.toString().trimmed().isEmpty()) return false; // not a number: the edit is refused
        stored = d;
    }
    setValue(index.row(), column, stored);
    // The callback may change other cells of the row, so the whole row is reported changed
    // afterwards.
    if (m_recalc) {
        m_recalc(*this, index.row(), column);
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), m_columns.size() - 1));
        emit totalsChanged();
    }
    return true;
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = m_columns[section];
    return c.title.isEmpty() ? c.name : c.title;
}

Qt::ItemFlags RowModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when the model is not read-only and its column is marked editable.
    if (index.isValid() && !m_readOnly && m_columns[index.column()].editable) f |= Qt::ItemIsEditable;
    return f;
}

} // namespace tarvik
