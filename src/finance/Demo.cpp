#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The finance part of the demo plant.
void seedFinanceDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
