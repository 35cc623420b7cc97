#pragma once

#include "core/Session.h"

namespace tarvik {

// What the demo seeding of each domain works with: a logged-in administrator
// of the demo organisation, a clock, and scripted answers to any prompt.
struct DemoContext {
    AppContext& ctx;
    quint32 seed = 1;
};

// Each domain's part of the demo plant (plant/DemoPlant.h), in
// src/<domain>/Demo.cpp.
void seedBasicDemo(DemoContext&);
void seedWarehouseDemo(DemoContext&);
void seedPurchasingDemo(DemoContext&);
void seedReceiptsDemo(DemoContext&); // receipts against the demo purchase orders
void seedPurchaseReturnsDemo(DemoContext&); // returns of the received orders, one booked out
void seedFinanceDemo(DemoContext&);
void seedProductionDemo(DemoContext&);
void seedAdminDemo(DemoContext&);
void seedStaffDemo(DemoContext&);
void seedReportsDemo(DemoContext&);

} // namespace tarvik
