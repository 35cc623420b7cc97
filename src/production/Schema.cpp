#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the production module and their upgrade steps.
void registerProductionSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
