/*
 * Seeds every domain's demo data inside one transaction, so any failing step rolls back the whole
 * plant.
 */
#include "core/DemoPlant.h"

#include "core/Transaction.h"

namespace tarvik {

void seedDemoPlant(DemoContext& demo) {
    Transaction tx(demo.ctx.db());
    seedBasicDemo(demo);
    seedAdminDemo(demo);
    seedStaffDemo(demo);
    seedWarehouseDemo(demo);
    seedPurchasingDemo(demo);
    seedReceiptsDemo(demo);
    seedProductionDemo(demo);
    seedFinanceDemo(demo);
    seedReportsDemo(demo);
    tx.commit();
}

} // namespace tarvik
