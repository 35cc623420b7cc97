#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantList>

namespace tarvik {

// A document date as stored: the day at 00:00 (invalid for an invalid day).
inline QDateTime dayStart(const QDate& day) { return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime(); }

// Adds " AND column >= ? AND column < ?" for the days from..to (both
// inclusive; an invalid end leaves that side open) to a statement and its
// values. `column` is fixed text of the program.
inline void appendDayRange(QString& sql, QVariantList& values, const QString& column, const QDate& from,
                           const QDate& to) {
    if (from.isValid()) {
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" >= ?");
        values << dayStart(from);
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" < ?");
        values << dayStart(to.addDays(1));
    }
}

} // namespace tarvik
