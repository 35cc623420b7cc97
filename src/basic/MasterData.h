#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QString>
#include <QVariant>

// Helpers shared by the master-data services. Table and column names passed
// here are always fixed text of the calling service, never user input.
namespace tarvik::masterdata {

// Serialises the saves of one master table of one organisation until the
// current transaction ends, so that a uniqueness check or a number drawn
// inside the save stays true until the row is written.
void lockTable(Database& db, const QString& table, const QString& organCode);

// Whether another row of the organisation (all rows when organCode is empty)
// holds `value` in `column`; the row whose keyColumn equals exceptKey is
// skipped (the row being modified).
bool taken(Database& db, const QString& table, const QString& column, const QVariant& value,
           const QString& organCode, const QString& keyColumn = {}, const QVariant& exceptKey = {});

// prefix + a `digits`-digit sequence one above the highest sequence stored
// under that prefix in the organisation. Only numbers of exactly that shape
// count, so an odd number taken over from elsewhere never breaks or
// shifts the numbering. Fails when the sequence is used up.
ResultOf<QString> nextNumber(Database& db, const QString& table, const QString& column,
                             const QString& organCode, const QString& prefix, int digits);

// An amount as the log lines show it: at most two decimals, no trailing zeros.
QString amountText(double value);

// Common texts of the master-data windows.
QString requiredMessage();    // 该项为必填项，请填入相关内容再进行保存！
QString confirmDeleteMessage(); // 真的要删除选中的记录吗？
QString nothingToDeleteMessage();
QString deleteLogText(const QString& caption, const QString& first, const QString& second);

// The plain delete of a master row of the organisation by its key: the rights
// gate ("删除"), nothing to delete, the question (an empty failure when the
// user says No), then the log line and the delete in one transaction.
Result removeRow(const AppContext& ctx, const QString& caption, const QString& table, const QString& keyColumn,
                 const QString& nameColumn, const QString& key);

} // namespace tarvik::masterdata
