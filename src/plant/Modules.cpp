#include "plant/Modules.h"

#include "finance/OpenItems.h"
#include "purchasing/PurchaseOrderSource.h"

namespace tarvik {

void registerPlantModules() {
    registerFinanceModule();
    registerPurchasingModule();
}

} // namespace tarvik
