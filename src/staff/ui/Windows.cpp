/*
 * Registers the staff module's windows: the four employee windows by name, then the quality
 * windows through registerQualityWindows().
 */
#include "forms/WindowRegistry.h"
#include "staff/ui/EmployeeWindows.h"
#include "staff/ui/QualityWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The staff module's windows, by kind.
void registerStaffWindows(WindowRegistry& registry) {
    registry.add(u"Hr_EnterEmployeeInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new EmployeeEntryWindow(ctx); });
    registry.add(u"Hr_FindEmployeeInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new EmployeeFindWindow(ctx); });
    registry.add(u"HR_ShowEmployeeInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new EmployeeShowWindow(ctx); });
    registry.add(u"Pub_ListEmployeeInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new EmployeePicker(ctx); });
    // Adds the quality record entry, edit, display and query windows to the same registry.
    registerQualityWindows(registry);
}

} // namespace tarvik
