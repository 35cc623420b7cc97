#pragma once

namespace tarvik {

// Stocktaking notes (Lib_盘点单主表/子表): the service is being written.

} // namespace tarvik
