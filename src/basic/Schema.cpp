#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the basic module and their upgrade steps.
void registerBasicSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
