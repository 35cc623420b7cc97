#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The purchasing part of the demo plant.
void seedPurchasingDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
