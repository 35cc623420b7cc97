#pragma once

#include "core/Session.h"
#include "warehouse/SourceDocuments.h"

#include <QString>
#include <memory>

namespace tarvik {

// The production orders a new delivery note delivers against, as the
// delivery save's one source: its claim locks every order named by the
// lines (SourceLine::order; lines without one are deliveries without an
// order) in one statement in number order and refuses an order that is not
// the client's, not approved or complete; each line raises its order's
// 已送数量, and finish writes one update per order with its 送货状态 and
// 完成标志. Offers nothing and fills nothing: the entry window picks orders
// from the order list.
std::unique_ptr<SourceDocuments> deliveryOrders(const AppContext& ctx, const QString& clientCode);

} // namespace tarvik
