#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarvik {

// The state rules of a production order (Pro_生产单主表): the availability
// word, the status words of requisition, warehouse and delivery, when an order
// is finished, and which orders each list offers. Pure functions; the windows
// and services that change an order call them.

// The status words of an order's progress.
namespace orderword {
inline const QString none = QStringLiteral("没有");
inline const QString part = QStringLiteral("部分");
inline const QString all = QStringLiteral("全部");
inline const QString autoApprover = QStringLiteral("系统自动审批");
} // namespace orderword

// One material row of an order as the availability word sees it.
struct MaterialCover {
    double needed = 0; // 需要数量
    double stock = 0;  // 库存数量, or the current 实有库存 at approval
};

// When the word is computed: entry (and modification) also answer "没有"
// when no row has stock; approval uses the first two rules only.
enum class AvailabilityAt { Entry, Approval };

// 制版状态: "全部" when every row has stock ≥ need (both rounded to three
// decimals), else "部分"; at entry "没有" when no row has stock > 0, an order
// without material rows included.
QString availabilityWord(const QList<MaterialCover>& rows, AvailabilityAt at);

// 领料状态 after an issue: "全部" when every row has issued ≥ needed − 0.001.
struct MaterialIssue {
    double needed = 0; // 需要数量
    double issued = 0; // 已领数量
};
QString requisitionWord(const QList<MaterialIssue>& rows);

// 入库状态 after sending to the warehouse: "全部" when 入库数量 ≥ 订单数量.
QString warehouseWord(double stored, double ordered);

// A delivery's effect on the order: 送货状态 and whether it finishes it.
struct DeliveryOutcome {
    QString word;        // "部分" or "全部"
    bool finishes = false;
};
DeliveryOutcome deliveryOutcome(double delivered, double ordered);

// A new order's review columns: approved at once by "系统自动审批" with today's
// date unless the organisation's orders need approval.
struct EntryReview {
    bool reviewed = false; // 审批标志
    bool passed = false;   // 通过标志
    QString reviewer;      // 审批人
    QDateTime reviewedAt;  // 审批日期; null when awaiting approval
};
EntryReview entryReview(bool approvalRequired, const QDateTime& now);

// The header columns the state rules read.
struct OrderFlags {
    bool reviewed = false;   // 审批标志
    bool passed = false;     // 通过标志
    bool finished = false;   // 完成标志
    bool outsourced = false; // 委外标志
    bool scheduled = false;  // 排产标志
    double ordered = 0;      // 订单数量
    double delivered = 0;    // 已送数量
    bool wholeStored = false; // 入库状态 = "全部"
};

enum class OrderStage { AwaitingApproval, Rejected, InProduction, Finished };
OrderStage orderStage(const OrderFlags& o);

// Only an order not passed can be modified or deleted; forced completion
// needs a passed order.
bool canModifyOrDelete(const OrderFlags& o);
bool canForceComplete(const OrderFlags& o);

// The order lists of the windows. Each has one condition on the header
// (fixed SQL text over Pro_生产单主表's columns, for the list's WHERE beside
// the organisation) and the same rule as a predicate.
enum class OrderList {
    ApprovalStart,   // approval window on opening
    ApprovalQuery,   // approval window's 查询 (rejected orders again)
    Reversal,        // 反审
    ModifyDelete,    // modification and deletion
    Unscheduled,     // scheduling, not yet scheduled
    Scheduled,       // scheduling, scheduled
    Requisition,     // material requisition
    ProgressPicker,  // order picker of progress entry
    ProgressGrid,    // order column of the progress grid
    OutsourcedReceipt, // outsourced orders a 委外入库 receipt may take (not yet wholly received)
};
QString orderListCondition(OrderList list);
bool orderListOffers(OrderList list, const OrderFlags& o);

} // namespace tarvik
