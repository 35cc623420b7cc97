#pragma once

#include <QString>

namespace tarvik {

// Writes an amount in yuan in Chinese capital figures, as on invoices and
// cheques: "壹拾万元零壹分", "壹佰亿零壹元整", "负伍角整".
//
// Rules of writing:
// - The amount is first rounded to the fen with roundMoney (half to even on
//   the decimal value), the same rounding the amount columns of a printed
//   document use, so the capitals always say what the figures beside them say.
// - Every place is written with its digit, ten included ("壹拾", never "拾").
// - Zeros follow the reading rule: zeros at the end of a four-digit group are
//   not written; one "零" stands for a run of zeros inside a group, at the
//   start of a group that follows a higher non-zero group, or filling whole
//   groups between written ones (1,001,000 → "壹佰万壹仟元",
//   100,001,000 → "壹亿零壹仟元", 10,000,000,001 → "壹佰亿零壹元").
// - Below the yuan: a zero jiao before a non-zero fen is written "零" when there
//   are yuan ("壹拾贰元零伍分"); a zero yuan digit writes no "零" before the jiao
//   ("壹拾元伍角"). Without yuan the yuan part is left out ("伍分").
// - "整" closes an amount that ends in yuan or jiao; an amount with fen has none.
// - Zero is "零元整"; a negative amount takes the prefix "负" (an amount that
//   rounds to zero is "零元整" without it).
// - Above 亿 the count of 亿 is written as a number of its own
//   (1,234,500,000,000 → "壹万贰仟叁佰肆拾伍亿元"); amounts whose fen do not
//   fit in 64 bits, and non-finite values, give an empty text.
QString cnCapitalAmount(double yuan);

} // namespace tarvik
