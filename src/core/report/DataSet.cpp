/*
 * Holds query results as plain rows for print layouts. dataSetFromQuery copies the column names
 * and every remaining row out of an executed query; loadDataSet runs the statement first.
 */
#include "core/report/DataSet.h"

#include "core/Database.h"

#include <QSqlRecord>

namespace tarvik {

int DataSet::columnIndex(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DataSet::value(int row, int column) const {
    // A negative or too large index, or a row shorter than the column list, gives an invalid
    // QVariant.
    if (row < 0 || row >= rows.size() || column < 0) return {};
    const QVariantList& r = rows[row];
    return column < r.size() ? r[column] : QVariant();
}

DataSet dataSetFromQuery(const QString& name, Query& query) {
    DataSet set;
    set.name = name;
    // Column names come from the record before any row is read; afterwards the query stands past
    // its last row.
    const QSqlRecord record = query.raw().record();
    for (int i = 0; i < record.count(); ++i) set.columns.append(record.fieldName(i));
    while (query.next()) {
        QVariantList row;
        row.reserve(set.columns.size());
        for (int i = 0; i < set.columns.size(); ++i) row.append(query.value(i));
        set.rows.append(std::move(row));
    }
    return set;
}

DataSet loadDataSet(Database& db, const QString& name, const QString& sql, const QVariantList& values) {
    Query q(db, sql);
    q.bindAll(values).exec();
    return dataSetFromQuery(name, q);
}

} // namespace tarvik
