/*
 * Holds the one table of receipt types, built on first use and shared for the life of the program,
 * and finds a type by the name the type list shows. Each entry sets only the fields it changes and
 * the rest keep the defaults declared with ReceiptType, so a type such as 其他入库 has an empty source
 * and source picker.
 */
#include "warehouse/ReceiptTypes.h"

using namespace Qt::StringLiterals;

namespace tarvik {

const QList<ReceiptType>& receiptTypeTable() {
    // A function-local static is built once, on the first call, so the pointers receiptType
    // returns into it stay valid for the whole run.
    static const QList<ReceiptType> table = {
        {.name = u"生产入库"_s,
         .source = u"送库单"_s,
         .sourcePicker = u"Pub_ListSendLibNoteForm"_s,
         .noSourceMessage = u"系统中还没有生产送库单, 不能进行生产入库!"_s},
        {.name = u"委外入库"_s,
         .source = u"委外生产单"_s,
         .sourcePicker = u"Pro_ListProductNoteForm"_s, // the production order list, its 全部生产订单 hidden
         .noSourceMessage = u"系统中还没有委外生产单, 只能手工选择物料进行委外入库!"_s,
         .linesByHand = true,
         .byHandWithoutSource = true,
         .looksUpProvider = true,
         .payable = true,
         .feeTotal = true},
        {.name = u"采购入库"_s,
         .source = u"采购单"_s,
         .sourcePicker = u"Pub_ListPurchasNoteForm"_s,
         .noSourceMessage = u"系统中还没有采购单, 不能进行采购入库!"_s,
         .payable = true,
         .showsOrdered = true},
        {.name = u"购退入库"_s,
         .source = u"购退单"_s,
         .sourcePicker = u"Pub_ListPurchasExitForm"_s,
         .noSourceMessage = u"系统中还没有购退单, 不能进行购退入库!"_s,
         .payable = true,
         .negative = true},
        {.name = u"其他入库"_s,
         .linesByHand = true,
         .party = ReceiptParty::Department,
         .looksUpProvider = true,
         .payable = true,
         .settledAtOnce = true},
        {.name = u"外协入库"_s,
         .linesByHand = true,
         .party = ReceiptParty::Department,
         .looksUpProvider = true,
         .payable = true},
        // Semi-finished goods are kept per warehouse: each line posts to the
        // row of its own warehouse, made there when missing; the lines keep
        // their warehouse.
        {.name = u"半成品入库"_s,
         .linesByHand = true,
         .party = ReceiptParty::Department,
         .settledAtOnce = true,
         .lookup = StockLookup::OrganMaterialWarehouse,
         .rowInLineWarehouse = true,
         .averageDecimals = 6},
    };
    return table;
}

const ReceiptType* receiptType(const QString& name) {
    // The asked name is trimmed and the table names are compared as stored, so " 采购入库 " finds
    // 采购入库. The first entry with that name is returned.
    const QString n = name.trimmed();
    for (const ReceiptType& t : receiptTypeTable())
        if (t.name == n) return &t;
    // A name the table does not hold, including an empty one, gives nullptr, which callers must
    // check.
    return nullptr;
}

} // namespace tarvik
