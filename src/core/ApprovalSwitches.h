#pragma once

#include "core/Database.h"

#include <QString>
#include <optional>

namespace tarvik {

// The approval switches of an organisation (Sys_业务流程控制表): whether its
// documents of a kind wait for a reviewer. Read by the document services and
// set by the demo plant; the column comes from this fixed list only.
enum class ApprovalSwitch { PurchaseOrder, ProductionOrder, PurchaseReturn, OtherIssueRequest };

// The switch as stored; nullopt when the organisation has no row.
std::optional<bool> approvalSwitch(Database& db, const QString& organ, ApprovalSwitch which);
// The statement answering one row when the switch is on, for a save that
// reads it with its first round trip.
Database::Statement approvalSwitchOnStatement(const QString& organ, ApprovalSwitch which);
void setApprovalSwitch(Database& db, const QString& organ, ApprovalSwitch which, bool on);

} // namespace tarvik
