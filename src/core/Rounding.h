#pragma once

namespace tarvik {

// Rounds half to even on the value's first 15 significant digits, as
// spreadsheets do, not on the binary value: 2.675 rounds to 2.68 at 2
// decimals, 0.125 to 0.12, and 0.35 × 165 × 1.05 (60.637499999999996 in
// binary) to 60.638 at 3.
double roundTo(double value, int decimals);

inline double roundQty(double q) { return roundTo(q, 3); }
inline double roundMoney(double a) { return roundTo(a, 2); }
inline double roundPrice(double p) { return roundTo(p, 6); }

// Quantities compare after rounding to 3 decimals.
inline bool isZeroQty(double q) { return roundQty(q) == 0.0; }
inline bool qtyEqual(double a, double b) { return roundQty(a) == roundQty(b); }
inline bool moneyEqual(double a, double b) { return roundMoney(a) == roundMoney(b); }

} // namespace tarvik
