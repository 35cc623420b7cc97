#pragma once

#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tarvik {

class Database;

// What receipt and issue notes share: their movement types and their query.

// The movement types of one direction (Bas_移动类型表: codes beginning with
// "1" for receipts, "2" for issues), by code: (code, name).
QList<QPair<QString, QString>> movementTypes(Database& db, const QString& firstDigit);
// The name of a type's code: `names` keeps the direction's types once read;
// a code not among them is looked up again (empty when unknown).
QString movementTypeName(Database& db, const QString& firstDigit, const QString& code, QHash<QString, QString>& names);

// A query window's list of stored notes of the organisation: the header
// `table` (alias h, with its type's 类型名称 as t.类型名称), the columns
// `select`, dated within [from, to] (either end may be open), and, with a
// text, the chosen column containing it; ordered by `numberColumn`.
struct StockNoteQuery {
    QString table;         // Lib_入库单主表, Lib_出库单主表
    QString numberColumn;  // 入库单号, 出库单号
    QString select;        // "h.入库单号, h.日期, …" (fixed text)
    QStringList criteria;  // the columns a text may be searched in (类型名称: the type's name)
};
DataSet findStockNotes(const AppContext& ctx, const StockNoteQuery& query, const QString& column, const QString& text,
                       const QDate& from, const QDate& to);

} // namespace tarvik
