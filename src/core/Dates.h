#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace tarvik {

// A document date as stored: the day at 00:00 (invalid for an invalid day).
inline QDateTime dayStart(const QDate& day) { return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime(); }

} // namespace tarvik
