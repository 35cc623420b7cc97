/*
 * Reads, tests and sets one approval flag of an organisation in Sys_业务流程控制表. Each switch maps to
 * its column name, which is spliced into the SQL text, while the organisation number is always
 * bound as a parameter.
 */
#include "core/ApprovalSwitches.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
// The only source of column names for the SQL below; an unlisted value yields empty text.
QString column(ApprovalSwitch which) {
    switch (which) {
    case ApprovalSwitch::PurchaseOrder: return u"采购订单审批"_s;
    case ApprovalSwitch::ProductionOrder: return u"生产单审批"_s;
    case ApprovalSwitch::PurchaseReturn: return u"购退单审批"_s;
    case ApprovalSwitch::OtherIssueRequest: return u"其他出库审批"_s;
    }
    return {};
}
} // namespace

std::optional<bool> approvalSwitch(Database& db, const QString& organ, ApprovalSwitch which) {
    const QVariant v = db.scalar(u"SELECT "_s + column(which) + u" FROM Sys_业务流程控制表 WHERE 机构编号 = ?"_s, {organ});
    // An invalid QVariant means the query found no row; any stored non-zero value counts as on.
    if (!v.isValid()) return std::nullopt;
    return v.toInt() != 0;
}

Database::Statement approvalSwitchOnStatement(const QString& organ, ApprovalSwitch which) {
    // The column is compared with 1 exactly, so only a flag stored as 1 yields the row.
    return {u"SELECT 1 FROM Sys_业务流程控制表 WHERE 机构编号 = ? AND "_s + column(which) + u" = 1"_s, {organ}};
}

void setApprovalSwitch(Database& db, const QString& organ, ApprovalSwitch which, bool on) {
    // The bool is stored as 1 or 0; if the organisation has no row, the UPDATE changes nothing.
    db.exec(u"UPDATE Sys_业务流程控制表 SET "_s + column(which) + u" = ? WHERE 机构编号 = ?"_s, {on ? 1 : 0, organ});
}

} // namespace tarvik
