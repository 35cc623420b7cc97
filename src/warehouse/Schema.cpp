#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the warehouse module and their upgrade steps.
void registerWarehouseSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
