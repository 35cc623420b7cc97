#pragma once

#include "core/Database.h"

#include <QString>
#include <QStringList>

namespace tarvik {

// The progress entries (Pro_生产进度表) carry the employee each piece wage
// belongs to. When the staff register renumbers an employee, the entries move
// with the employee; the numbers they hold are never given to anyone else.

// Moves the organisation's progress entries of one employee to a new number,
// inside the caller's transaction.
void moveProgressEmployee(Database& db, const QString& organ, const QString& from, const QString& to);
// The employee numbers starting with `prefix` that the organisation's progress entries hold.
QStringList progressEmployeeNumbers(Database& db, const QString& organ, const QString& prefix);

} // namespace tarvik
