#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the finance module and their upgrade steps.
void registerFinanceSchema(SchemaCatalog& catalog) {
    (void)catalog;
}

} // namespace tarvik
