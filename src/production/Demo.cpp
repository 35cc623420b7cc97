#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The production part of the demo plant.
void seedProductionDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
