#include "core/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarvik {

double roundTo(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 15) return value;
    // The value's first 15 significant digits, as a spreadsheet keeps them:
    // binary noise beyond them (60.637499999999996 for 0.35 × 165 × 1.05)
    // never decides a tie. d[0] stands at 10^exponent.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    if (res.ec != std::errc() || res.ptr >= buf + sizeof buf) return value;
    *res.ptr = '\0'; // the exponent is read up to here
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    int d[15];
    int n = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && n < 15) d[n++] = *p - '0';
    if (p >= res.ptr || n != 15) return value;
    const int exponent = std::atoi(p + 1);

    // The digit at 10^-decimals, the last one kept.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const int last = exponent + decimals;
    if (last >= 14) {
        // Nothing to round: the value of its 15 digits (beyond 10^15, as it is).
        if (exponent > 14) return value;
        long long all = 0;
        for (int i = 0; i < 15; ++i) all = all * 10 + d[i];
        const double r = double(all) / kPowers[14 - exponent];
        return r == 0.0 ? 0.0 : (negative ? -r : r);
    }
    if (last < -1) return 0.0; // below half a unit of the last place
    auto restNonZero = [&](int from) {
        for (int i = from; i < 15; ++i)
            if (d[i] != 0) return true;
        return false;
    };
    const int next = d[last + 1];
    long long kept = 0;
    for (int i = 0; i <= last; ++i) kept = kept * 10 + d[i];
    bool up = next > 5;
    if (next == 5) up = restNonZero(last + 2) || (kept % 2 == 1);
    if (up) ++kept;
    if (kept == 0) return 0.0; // no negative zero
    // kept and 10^decimals are exact doubles: their quotient is the double
    // nearest to the decimal result.
    const double r = double(kept) / kPowers[decimals];
    return negative ? -r : r;
}

} // namespace tarvik
