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

} // namespace tarvik
