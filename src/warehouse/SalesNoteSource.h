#pragma once

namespace tarvik {

// Counter-sales notes (Sel_销售单主表) as the source documents of "销售出库"
// issues ("销售单"): registered at start-up with the warehouse's other
// offerings.
//
// An issue taken from a note locks it, refuses one that is gone or already
// issued, bills each line's quantity at the note's 销售单价 and closes the
// note (完成标志 = 1).
void registerWarehouseModule();

} // namespace tarvik
