/*
 * Turns an order's rows and header flags into the status words and stages that other code writes
 * and shows, and maps each order list to its SQL condition and a matching predicate. Quantity
 * comparisons run on roundQty values, except requisitionWord, which allows a fixed 0.001 shortfall
 * on the raw numbers. The list rules sit in one table, so rule() finds a list's SQL text and its
 * predicate together.
 */
#include "production/OrderStates.h"

#include "core/Rounding.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// covered starts true, so an empty list gives "全部" at approval, while at entry the same empty list
// has no stock and gives "没有". Example: need 10, stock 4 makes covered false and anyStock true, so
// the word is "部分".
QString availabilityWord(const QList<MaterialCover>& rows, AvailabilityAt at) {
    bool covered = true;
    bool anyStock = false;
    for (const MaterialCover& r : rows) {
        const double stock = roundQty(r.stock);
        if (stock < roundQty(r.needed)) covered = false;
        if (stock > 0) anyStock = true;
    }
    if (at == AvailabilityAt::Entry && !anyStock) return orderword::none;
    return covered ? orderword::all : orderword::part;
}

QString requisitionWord(const QList<MaterialIssue>& rows) {
    for (const MaterialIssue& r : rows)
        if (r.issued < r.needed - 0.001) return orderword::part;
    return orderword::all;
}

QString warehouseWord(double stored, double ordered) {
    return roundQty(stored) >= roundQty(ordered) ? orderword::all : orderword::part;
}

DeliveryOutcome deliveryOutcome(double delivered, double ordered) {
    // The same comparison gives both the word and whether the delivery finishes the order.
    const bool full = roundQty(delivered) >= roundQty(ordered);
    return {full ? orderword::all : orderword::part, full};
}

EntryReview entryReview(bool approvalRequired, const QDateTime& now) {
    if (approvalRequired) return {};
    return {true, true, orderword::autoApprover, now};
}

// Finished outranks passed. A reviewed order that did not pass counts as Rejected, and an
// unreviewed one as awaiting approval.
OrderStage orderStage(const OrderFlags& o) {
    if (o.finished) return OrderStage::Finished;
    if (o.passed) return OrderStage::InProduction;
    return o.reviewed ? OrderStage::Rejected : OrderStage::AwaitingApproval;
}

bool canModifyOrDelete(const OrderFlags& o) { return !o.passed && !o.finished; }
bool canForceComplete(const OrderFlags& o) { return o.passed; }

namespace {

// Pairs a list with its WHERE text over the header columns and the same test written as code over
// OrderFlags. A change to one half of a rule belongs in the other half too.
struct ListRule {
    OrderList list;
    const char16_t* condition;
    bool (*offers)(const OrderFlags&);
};

// clang-format off
const ListRule kListRules[] = {
    {OrderList::ApprovalStart, u"完成标志 = 0 AND 通过标志 = 0 AND 审批标志 = 0",
     [](const OrderFlags& o) { return !o.finished && !o.passed && !o.reviewed; }},
    {OrderList::ApprovalQuery, u"完成标志 = 0 AND 通过标志 = 0",
     [](const OrderFlags& o) { return !o.finished && !o.passed; }},
    {OrderList::Reversal, u"完成标志 = 0 AND 通过标志 = 1",
     [](const OrderFlags& o) { return !o.finished && o.passed; }},
    {OrderList::ModifyDelete, u"完成标志 = 0 AND 通过标志 = 0",
     [](const OrderFlags& o) { return !o.finished && !o.passed; }},
    {OrderList::Unscheduled, u"通过标志 = 1 AND 完成标志 = 0 AND 委外标志 = 0 AND 排产标志 = 0",
     [](const OrderFlags& o) { return o.passed && !o.finished && !o.outsourced && !o.scheduled; }},
    {OrderList::Scheduled, u"通过标志 = 1 AND 完成标志 = 0 AND 委外标志 = 0 AND 排产标志 = 1",
     [](const OrderFlags& o) { return o.passed && !o.finished && !o.outsourced && o.scheduled; }},
    {OrderList::Requisition, u"完成标志 = 0 AND 通过标志 = 1 AND 委外标志 = 0",
     [](const OrderFlags& o) { return !o.finished && o.passed && !o.outsourced; }},
    {OrderList::ProgressPicker, u"已送数量 < 订单数量 AND 通过标志 = 1 AND 完成标志 = 0",
     [](const OrderFlags& o) { return o.delivered < o.ordered && o.passed && !o.finished; }},
    {OrderList::ProgressGrid, u"通过标志 = 1",
     [](const OrderFlags& o) { return o.passed; }},
    {OrderList::OutsourcedReceipt, u"COALESCE(入库状态, '') <> '全部' AND 通过标志 = 1 AND 委外标志 = 1 AND 完成标志 = 0",
     [](const OrderFlags& o) { return o.passed && o.outsourced && !o.finished && !o.wholeStored; }},
};
// clang-format on

const ListRule& rule(OrderList list) {
    // Linear search through the table; a list with no entry falls back to the first rule,
    // ApprovalStart.
    for (const ListRule& r : kListRules)
        if (r.list == list) return r;
    return kListRules[0];
}

} // namespace

// The condition is a null-terminated UTF-16 literal from the table.
QString orderListCondition(OrderList list) { return QString::fromUtf16(rule(list).condition); }
bool orderListOffers(OrderList list, const OrderFlags& o) { return rule(list).offers(o); }

} // namespace tarvik
