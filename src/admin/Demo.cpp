#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The admin part of the demo plant.
void seedAdminDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
