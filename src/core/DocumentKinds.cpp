/*
 * Holds the fixed table of document kinds, keyed by number prefix, and looks kinds up by prefix.
 * The list is built once, on the first call, as a function-local static. Lookups therefore return
 * pointers that stay valid for the rest of the run.
 */
#include "core/DocumentKinds.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Fields follow the order in the comment below; an empty posted quantity, journal kind or movement
// class marks a kind without stock posting.
const QList<DocumentKind>& documentKinds() {
    // prefix, caption, header, number, lines, lines required, posted quantity, journal kind, print key,
    // movement class
    static const QList<DocumentKind> kinds = {
        {u"PN"_s, u"生产单"_s, u"Pro_生产单主表"_s, u"生产单号"_s, u"Pro_生产单物料子表"_s, false, {}, {}, {}, {}},
        {u"PO"_s, u"采购单"_s, u"Pur_采购单主表"_s, u"采购单号"_s, u"Pur_采购单子表"_s, true, {}, {}, u"采购订单"_s, {}},
        {u"PE"_s, u"购退单"_s, u"Pur_购退单主表"_s, u"购退单号"_s, u"Pur_购退单子表"_s, false, {}, {}, {}, {}},
        {u"IL"_s, u"入库单"_s, u"Lib_入库单主表"_s, u"入库单号"_s, u"Lib_入库单子表"_s, true, u"库存数量"_s,
         u"入库单"_s, u"入库单"_s, u"1"_s},
        {u"OL"_s, u"出库单"_s, u"Lib_出库单主表"_s, u"出库单号"_s, u"Lib_出库单子表"_s, true, u"数量"_s, u"出库单"_s,
         u"出库单"_s, u"2"_s},
        {u"CL"_s, u"盘点单"_s, u"Lib_盘点单主表"_s, u"盘点单号"_s, u"Lib_盘点单子表"_s, true, u"数量"_s, u"盘点单"_s,
         u"盘点单"_s, u"3"_s},
        {u"OR"_s, u"其他出库申请单"_s, u"Lib_其他出库申请单主表"_s, u"申请编号"_s, u"Lib_其他出库申请单子表"_s, false, {},
         {}, {}, {}},
        {u"PP"_s, u"领料计划"_s, u"Pro_领料计划主表"_s, u"计划编号"_s, u"Pro_领料计划子表"_s, false, {}, {}, {}, {}},
        {u"PD"_s, u"领料计划"_s, u"Pro_领料计划主表"_s, u"计划编号"_s, u"Pro_领料计划子表"_s, false, {}, {}, {}, {}},
        {u"SL"_s, u"送库单"_s, u"Pro_生产送库单主表"_s, u"送库编号"_s, u"Pro_生产送库单子表"_s, false, {}, {}, {}, {}},
        {u"SG"_s, u"送货单"_s, u"Pro_生产送货单主表"_s, u"送货单号"_s, u"Pro_生产送货单子表"_s, false, {}, {}, {}, {}},
        {u"EP"_s, u"退货单"_s, u"Sel_退货单主表"_s, u"退货单号"_s, u"Sel_退货单子表"_s, false, {}, {}, {}, {}},
        {u"GM"_s, u"收款单"_s, u"Cas_收款单主表"_s, u"收款单号"_s, u"Cas_收款单子表"_s, false, {}, {}, {}, {}},
        {u"PM"_s, u"付款单"_s, u"Cas_付款单主表"_s, u"付款单号"_s, u"Cas_付款单子表"_s, false, {}, {}, {}, {}},
    };
    return kinds;
}

// Linear search with an exact, case-sensitive match; the first entry found wins and an unknown
// prefix gives nullptr. PP and PD both name the same header and line tables.
const DocumentKind* documentKind(const QString& prefix) {
    for (const DocumentKind& k : documentKinds())
        if (k.prefix == prefix) return &k;
    return nullptr;
}

} // namespace tarvik
