#pragma once

namespace tarvik {

// Purchase orders as the source documents of purchase receipts ("采购单"):
// registered at start-up.
void registerPurchasingModule();

} // namespace tarvik
