#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the staff module and their upgrade steps.
void registerStaffSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
