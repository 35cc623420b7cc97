#include "core/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tarvik {

double roundTo(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 15) return value;
    // Shortest decimal form, in plain (non-exponent) notation.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return value;
    std::string s(buf, res.ptr);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    std::string intPart = s, frac;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        intPart = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    if (int(frac.size()) <= decimals) return value;

    std::string digits = intPart + frac.substr(0, decimals);
    const char next = frac[decimals];
    const bool restNonZero = frac.find_first_not_of('0', decimals + 1) != std::string::npos;
    bool up = false;
    if (next > '5') up = true;
    else if (next == '5') up = restNonZero || ((digits.back() - '0') % 2 == 1);
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    std::string out = digits.substr(0, digits.size() - decimals);
    if (decimals > 0) out += "." + digits.substr(digits.size() - decimals);
    double r = std::strtod(out.c_str(), nullptr);
    if (negative) r = -r;
    return r == 0.0 ? 0.0 : r; // no negative zero
}

} // namespace tarvik
