/*
 * Builds the program's one schema catalog by letting the core and then each domain register its
 * tables and steps.
 */
#include "core/CoreSchema.h"
#include "core/Schema.h"

namespace tarvik {

// Each domain declares its tables and upgrade steps in its own Schema.cpp.
void registerBasicSchema(SchemaCatalog&);
void registerWarehouseSchema(SchemaCatalog&);
void registerPurchasingSchema(SchemaCatalog&);
void registerFinanceSchema(SchemaCatalog&);
void registerProductionSchema(SchemaCatalog&);
void registerAdminSchema(SchemaCatalog&);
void registerStaffSchema(SchemaCatalog&);
void registerReportsSchema(SchemaCatalog&);

const SchemaCatalog& schemaCatalog() {
    // The static local is built once, on the first call, and C++ makes that initialisation
    // thread-safe. Registration order sets module order, and so the order in which upgradeSchema
    // runs modules.
    static const SchemaCatalog catalog = [] {
        SchemaCatalog c;
        registerCoreSchema(c);
        registerBasicSchema(c);
        registerWarehouseSchema(c);
        registerPurchasingSchema(c);
        registerFinanceSchema(c);
        registerProductionSchema(c);
        registerAdminSchema(c);
        registerStaffSchema(c);
        registerReportsSchema(c);
        return c;
    }();
    return catalog;
}

} // namespace tarvik
