#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

void seedQualityDemo(DemoContext& demo); // QualityDemo.cpp
void seedEmployeeDemo(DemoContext& demo); // EmployeeDemo.cpp

// The staff part of the demo plant.
void seedStaffDemo(DemoContext& demo) {
    seedEmployeeDemo(demo);
    seedQualityDemo(demo);
    (void)demo;
}

} // namespace tarvik
