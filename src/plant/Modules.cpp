#include "plant/Modules.h"

#include "finance/OpenItems.h"
#include "production/ProductionOrderSource.h"
#include "purchasing/PurchaseOrderSource.h"
#include "warehouse/SalesNoteSource.h"

namespace tarvik {

void registerPlantModules() {
    registerFinanceModule();
    registerWarehouseModule();
    registerPurchasingModule();
    registerProductionModule();
}

} // namespace tarvik
