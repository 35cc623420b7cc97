#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace tarvik {

class Database;
class Query;

// One column of a grid: the result column it shows, its title, width,
// display format and whether the footer sums it.
struct GridColumn {
    QString name;        // result column (or detail-table column)
    QString title;       // header text; the name when empty
    int width = 90;
    QString format;      // "0.00", "#,##0.00", "0.###", "yyyy-MM-dd"; empty: as is
    bool sum = false;    // footer sum
    bool visible = true;
    bool optional = false; // hidden or shown by the user from the titles' context menu
    bool editable = false;
    bool numeric = false; // edited values must be numbers
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;

    static GridColumn text(const QString& name, const QString& title = {}, int width = 90);
    static GridColumn number(const QString& name, const QString& title = {}, const QString& format = QStringLiteral("0.00"),
                             bool sum = false, int width = 80);
    static GridColumn date(const QString& name, const QString& title = {}, int width = 86);
    // A flag stored as 0/1, shown as 是 or 否.
    static GridColumn flag(const QString& name, const QString& title = {}, int width = 60);
    GridColumn& setEditable(bool e = true) { editable = e; return *this; }
    GridColumn& setVisible(bool v) { visible = v; return *this; }
    // Hidden at first; the user may show it from the titles' context menu.
    GridColumn& setOptional() { optional = true; visible = false; return *this; }
};

// The format of a flag column.
inline constexpr char16_t kFlagFormat[] = u"是/否";

// Grid cells are formatted as printed reports format them; a flag reads 是 or 否.
QString formatCell(const QVariant& value, const QString& format);

// Reads rows in batches for a grid, so that long lists open at once and fetch
// the rest as the user scrolls.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList columns() const = 0;
    // Appends up to `max` rows; returns false when no rows remain.
    virtual bool fetch(int max, QList<QVariantList>& out) = 0;
};

// A RowSource over an executed query.
std::unique_ptr<RowSource> querySource(std::unique_ptr<Query> executed);

// The rows of a grid: a list (lazily fetched from a source, or set as a
// whole) or the in-memory detail table of a document, whose editable cells
// recompute calculated columns through a callback.
class RowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowModel(QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnIndex(const QString& name) const;

    // Replaces all rows; `names` maps the row values to columns (the column
    // names by default).
    void setRows(const QList<QVariantList>& rows, const QStringList& names = {});
    void setSource(std::unique_ptr<RowSource> source);
    void fetchAll();
    void clear();
    bool isLoaded() const { return m_loaded; }

    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const;
    void setValue(int row, const QString& column, const QVariant& value);
    QVariantList row(int row) const { return m_rows.value(row); }
    int appendRow(const QVariantList& values = {});
    void removeRow(int row);
    // Rows where a column equals the value.
    int findRow(const QString& column, const QVariant& value) const;
    double sum(const QString& column) const;

    // Called after a cell was edited, to recompute calculated columns of the row.
    void setRecalc(std::function<void(RowModel&, int row, const QString& changed)> recalc) { m_recalc = std::move(recalc); }
    void setRowColour(std::function<QColor(const RowModel&, int row)> f) { m_rowColour = std::move(f); }
    // The text colour of a row (invalid: the grid's own).
    void setRowTextColour(std::function<QColor(const RowModel&, int row)> f) { m_rowTextColour = std::move(f); }
    void setReadOnly(bool ro);
    bool isReadOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void totalsChanged();

private:
    QList<GridColumn> m_columns;
    QList<QVariantList> m_rows;
    std::unique_ptr<RowSource> m_source;
    QList<int> m_sourceMap; // column -> index in a source row
    std::function<void(RowModel&, int, const QString&)> m_recalc;
    std::function<QColor(const RowModel&, int)> m_rowColour;
    std::function<QColor(const RowModel&, int)> m_rowTextColour;
    bool m_readOnly = false;
    bool m_loaded = false;
};

} // namespace tarvik
