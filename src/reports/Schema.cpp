#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the reports module and their upgrade steps.
void registerReportsSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
