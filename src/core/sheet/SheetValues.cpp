/*
 * Turns raw spreadsheet cell contents into the values and text the readers pass on. Numbers become
 * plain decimal text, date serials become QDate, QTime or QDateTime under either date system, and
 * those values become fixed-pattern text. Number-format ids and codes are judged as showing a date
 * or not. The functions share no state; sheetDateText expects what sheetSerialToDate returns.
 */
#include "core/sheet/SheetValues.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace tarvik {

QString sheetNumberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Fifteen significant digits are what the spreadsheet keeps; the rest is
    // binary noise such as 0.30000000000000004.
    const double v = QString::number(value, 'g', 15).toDouble();
    // Also turns a negative zero into "0" rather than "-0".
    if (v == 0) return QStringLiteral("0");
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QVariant sheetSerialToDate(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return {};
    double days = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    // A fraction that rounds up to a full day moves to the next day. 0.9999999999 becomes serial 1
    // with no time, so it is read as 1900-01-01 rather than as a time.
    if (ms >= 86400000) { days += 1; ms = 0; }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(qint64(days));
    } else if (days < 1 && ms > 0) {
        // Only in the 1900 system: serial 0.25 gives 06:00. A serial of exactly 0 has no fraction,
        // so it falls through to a date, 1899-12-31.
        return QTime(0, 0).addMSecs(int(ms));
    } else if (days < 60) {
        date = QDate(1899, 12, 31).addDays(qint64(days));
    } else if (days == 60) {
        date = QDate(1900, 2, 28);
    } else {
        // From 61 on, counting from one day earlier makes up for the skipped 1900-02-29, so serial
        // 61 is 1900-03-01.
        date = QDate(1899, 12, 30).addDays(qint64(days));
    }
    if (!date.isValid() || date.year() > 9999) return {};
    if (ms == 0) return date;
    return QDateTime(date, QTime(0, 0).addMSecs(int(ms)));
}

QString sheetDateText(const QVariant& date) {
    switch (date.typeId()) {
    case QMetaType::QDate: return date.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return date.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return date.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return {};
    }
}

bool isDateNumberFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    // Scans the code left to right, and the first y, m, d, h or s outside the skipped parts
    // decides. In 0.00 "days" the quoted word is jumped over, so the result is false.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) return false;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown, padded or repeated literally
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) return false;
            // [h], [mm], [ss] are elapsed times; [Red], [$-804] are not.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // True when the bracket holds a single letter h, m or s, repeated and in any case:
            // [hh] and [S] count, [Red] and [hm] do not.
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size()
                && QStringLiteral("hms").contains(inner.at(0)))
                return true;
            i = end;
        } else if (QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

} // namespace tarvik
