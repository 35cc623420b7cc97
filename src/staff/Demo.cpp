#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The staff part of the demo plant.
void seedStaffDemo(DemoContext& demo) {
    (void)demo;
}

} // namespace tarvik
