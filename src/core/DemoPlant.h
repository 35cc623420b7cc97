#pragma once

#include "core/Session.h"

namespace tarvik {

// What the demo seeding of each domain works with: a logged-in administrator
// of the demo organisation, a clock, and scripted answers to any prompt.
struct DemoContext {
    AppContext& ctx;
    quint32 seed = 1;
};

// Fills a new database with a small, believable packaging plant: every
// domain adds its part, in the order their documents depend on each other.
void seedDemoPlant(DemoContext& demo);

// Each domain's part, in src/<domain>/Demo.cpp.
void seedBasicDemo(DemoContext&);
void seedWarehouseDemo(DemoContext&);
void seedPurchasingDemo(DemoContext&);
void seedReceiptsDemo(DemoContext&); // receipts against the demo purchase orders
void seedFinanceDemo(DemoContext&);
void seedProductionDemo(DemoContext&);
void seedAdminDemo(DemoContext&);
void seedStaffDemo(DemoContext&);
void seedReportsDemo(DemoContext&);

} // namespace tarvik
