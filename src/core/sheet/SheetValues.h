#pragma once

#include <QString>
#include <QVariant>

namespace tarvik {

// How spreadsheet cell values become the text the import windows read.

// A number as text: whole numbers without decimals ("1001"), others in the
// shortest form that gives back the value to 15 significant digits, never
// with an exponent ("0.3", "0.00001").
QString sheetNumberText(double value);

// A date serial as a date (whole days), a date-time, or a time of day
// (serials below 1 with a fraction). Invalid when out of range.
// In the 1900 system serial 1 is 1900-01-01 and serial 60 stands for the
// non-existent 1900-02-29, which is read as 1900-02-28; in the 1904 system
// serial 0 is 1904-01-01.
QVariant sheetSerialToDate(double serial, bool date1904);

// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss" for a value from
// sheetSerialToDate().
QString sheetDateText(const QVariant& date);

// Whether a number format shows a date or time: the built-in ids 14-22 and
// 45-47, the Chinese built-in date ids 27-36 and 50-58, and any custom code
// with y, m, d, h or s outside quotes, escapes and colour/locale brackets.
bool isDateNumberFormat(int id, const QString& code);

} // namespace tarvik
