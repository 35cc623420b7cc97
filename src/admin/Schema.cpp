#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the admin module and their upgrade steps.
void registerAdminSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
