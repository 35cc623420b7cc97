#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The basic part of the demo plant.
void seedBasicDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
