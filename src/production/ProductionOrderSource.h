#pragma once

namespace tarvik {

// Outsourced production orders as the source documents of "委外入库"
// receipts ("委外生产单"): registered at start-up.
//
// A receipt taken from an order raises the order's 入库数量 by what it
// receives of the order's product, lowers the product's 在产库存 by the same
// and sets the order's 入库状态. A 委外入库 entered by hand (its 对应单号 free
// text, not an order number) posts its lines without touching any order.
void registerProductionModule();

} // namespace tarvik
