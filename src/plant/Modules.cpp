/*
 * Registers the finance, warehouse, purchasing and production modules, then gives EmployeeService
 * a carrier that moves employee numbers inside progress entries.
 */
#include "plant/Modules.h"

#include "finance/OpenItems.h"
#include "production/ProductionOrderSource.h"
#include "production/ProgressEmployees.h"
#include "purchasing/PurchaseOrderSource.h"
#include "staff/Employees.h"
#include "warehouse/SalesNoteSource.h"

namespace tarvik {

void registerPlantModules() {
    registerFinanceModule();
    registerWarehouseModule();
    registerPurchasingModule();
    registerProductionModule();
    // The progress entries carry employee numbers: renumbering moves them along.
    static const bool carriersAdded = [] {
        // The function-local static runs this only on the first call, so calling again never adds
        // the carrier twice.
        EmployeeService::addNumberCarrier({moveProgressEmployee, progressEmployeeNumbers});
        return true;
    }();
    (void)carriersAdded;
}

} // namespace tarvik
