#include "plant/Modules.h"

#include "finance/OpenItems.h"
#include "production/ProductionOrderSource.h"
#include "purchasing/PurchaseOrderSource.h"

namespace tarvik {

void registerPlantModules() {
    registerFinanceModule();
    registerPurchasingModule();
    registerProductionModule();
}

} // namespace tarvik
