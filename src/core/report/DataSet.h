#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace tarvik {

class Database;
class Query;

// A result set handed to a print layout under a fixed name ("MainDB",
// "SubDB", …). It holds the rows themselves, so a layout can be rendered
// after the query is gone and a test can build one by hand.
struct DataSet {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;

    // The column's index, compared without regard to case (PostgreSQL folds
    // unquoted Latin names to lower case); -1 when there is none.
    int columnIndex(const QString& column) const;
    QVariant value(int row, int column) const;
    bool isEmpty() const { return rows.isEmpty(); }
};

// Reads every row of an executed query into a data set.
DataSet dataSetFromQuery(const QString& name, Query& query);

// Runs a statement with its bound values and reads the result; throws DbError.
DataSet loadDataSet(Database& db, const QString& name, const QString& sql, const QVariantList& values = {});

} // namespace tarvik
