#include "warehouse/IssueTypes.h"

using namespace Qt::StringLiterals;

namespace tarvik {

const QList<IssueType>& issueTypeTable() {
    static const QList<IssueType> table = {
        // An open requisition plan gives the lines; more may be picked by hand.
        {.name = u"领用出库"_s,
         .source = u"领料计划"_s,
         .sourcePicker = u"Pub_ListDrawPlanNoteForm"_s,
         .noSourceMessage = u"系统中还没有领料计划, 不能进行领用出库!"_s,
         .linesByHand = true,
         .partyButton = IssueParty::Department,
         .partyDoubleClick = IssueParty::Customer},
        {.name = u"发货出库"_s,
         .source = u"送货单"_s,
         .sourcePicker = u"Pub_ListSendGoodsNoteForm"_s,
         .noSourceMessage = u"系统中还没有送货单, 不能进行发货出库!"_s,
         .looksUpCustomer = true},
        {.name = u"销售出库"_s,
         .source = u"销售单"_s,
         .sourcePicker = u"Pub_ListSellNoteForm"_s,
         .noSourceMessage = u"系统中还没有销售单, 不能进行销售出库!"_s,
         .looksUpCustomer = true},
        // An approved request gives the lines; more may be picked by hand.
        {.name = u"其他出库"_s,
         .source = u"其他出库申请"_s,
         .sourcePicker = u"Pub_ListOtherRequestForm"_s,
         .noSourceMessage = u"系统中还没有其他出库申请单, 不能进行其他出库!"_s,
         .linesByHand = true,
         .partyButton = IssueParty::Department,
         .partyDoubleClick = IssueParty::Customer},
        {.name = u"委外出库"_s,
         .source = u"委外领料"_s,
         .sourcePicker = u"Pro_ListProductNoteForm"_s, // the production order list
         .noSourceMessage = u"系统中还没有委外生产单, 不能进行委外出库!"_s,
         .linesByHand = true,
         .partyDoubleClick = IssueParty::Supplier},
        // Semi-finished goods leave the row of the line's own warehouse.
        {.name = u"半成品出库"_s,
         .linesByHand = true,
         .partyButton = IssueParty::Department,
         .closesSource = false,
         .lookup = StockLookup::OrganMaterialWarehouse},
        {.name = u"外协出库"_s,
         .linesByHand = true,
         .partyButton = IssueParty::Department,
         .partyDoubleClick = IssueParty::Supplier,
         .closesSource = false},
    };
    return table;
}

const IssueType* issueType(const QString& name) {
    const QString n = name.trimmed();
    for (const IssueType& t : issueTypeTable())
        if (t.name == n) return &t;
    return nullptr;
}

} // namespace tarvik
