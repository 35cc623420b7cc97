#pragma once

#include "core/Schema.h"

namespace tarvik {

// Tables of the application shell and the seed rows every database holds.
void registerCoreSchema(SchemaCatalog& catalog);

} // namespace tarvik
