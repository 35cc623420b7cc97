#pragma once

#include "core/Session.h"

#include <QString>
#include <memory>

namespace tarvik {

class SourceClaim;

// Approved outsourced production orders as the source documents of
// "委外出库" issues ("委外领料"): the materials the outside processor draws.
//
// An issue taken from an order locks it, raises 已领数量 of each material
// row it issues, and sets the order's 领料标志 and 领料状态 ('全部' when
// every material row is drawn to within 0.001 of its need, else '部分').
void registerOutsourcedIssueSource();

// The same effect on an order for another save that draws its materials (a
// requisition plan), the order locked by that save first: the material rows
// are read under that lock.
std::unique_ptr<SourceClaim> orderDrawClaim(const AppContext& ctx, const QString& number);

} // namespace tarvik
