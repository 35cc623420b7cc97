#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the purchasing module and their upgrade steps.
void registerPurchasingSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
