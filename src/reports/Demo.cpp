#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The reports part of the demo plant.
void seedReportsDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
