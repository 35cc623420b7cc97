#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The warehouse part of the demo plant.
void seedWarehouseDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
