#include "core/CnDigits.h"

#include "core/Rounding.h"

#include <cmath>
#include <limits>

namespace tarvik {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlaces[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};

// 1..9999 with its place units; a run of zeros between digits is one 零,
// zeros at the end are not written.
QString group(int n) {
    QString out;
    bool pendingZero = false;
    bool started = false;
    for (int place = 3; place >= 0; --place) {
        int d = n;
        for (int i = 0; i < place; ++i) d /= 10;
        d %= 10;
        if (d == 0) {
            pendingZero = started;
            continue;
        }
        if (pendingZero) out += kDigits[0];
        pendingZero = false;
        out += kDigits[d];
        out += kPlaces[place];
        started = true;
    }
    return out;
}

// 1..99,999,999: a 万 group and a units group; units starting with a zero
// after the 万 group take one 零.
QString belowYi(qint64 n) {
    const int high = int(n / 10000), low = int(n % 10000);
    if (high == 0) return group(low);
    QString out = group(high) + QStringLiteral("万");
    if (low == 0) return out;
    if (low < 1000) out += kDigits[0];
    return out + group(low);
}

// Any positive whole number: the part above 亿 is itself a number of 亿
// (so 1,234,500,000,000 is 壹万贰仟叁佰肆拾伍亿), and a part below 亿 that
// starts with a zero takes one 零.
QString integerPart(qint64 n) {
    if (n < 100000000) return belowYi(n);
    QString out = integerPart(n / 100000000) + QStringLiteral("亿");
    const qint64 low = n % 100000000;
    if (low == 0) return out;
    if (low < 10000000) out += kDigits[0];
    return out + belowYi(low);
}

} // namespace

QString cnCapitalAmount(double yuan) {
    if (!std::isfinite(yuan)) return {};
    const double rounded = roundMoney(yuan);
    const double fenValue = std::abs(rounded) * 100.0;
    if (fenValue >= double(std::numeric_limits<qint64>::max()) / 2) return {};
    const qint64 fen = std::llround(fenValue);
    if (fen == 0) return QStringLiteral("零元整");

    const qint64 whole = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int fenDigit = int(fen % 10);

    QString out;
    if (rounded < 0) out += QStringLiteral("负");
    if (whole > 0) out += integerPart(whole) + QStringLiteral("元");
    if (jiao > 0) {
        out += kDigits[jiao] + QStringLiteral("角");
    } else if (fenDigit > 0 && whole > 0) {
        out += kDigits[0];
    }
    if (fenDigit > 0)
        out += kDigits[fenDigit] + QStringLiteral("分");
    else
        out += QStringLiteral("整");
    return out;
}

} // namespace tarvik
