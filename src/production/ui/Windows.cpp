#include "forms/WindowRegistry.h"
#include "production/ui/SheetWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The production module's windows, by kind.
void registerProductionWindows(WindowRegistry& registry) {
    registry.add(u"Pro_EnterGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetEntryWindow(ctx); });
    registry.add(u"Pro_FindGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetFindWindow(ctx); });
    registry.add(u"Pro_EditGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetEditWindow(ctx); });
}

} // namespace tarvik
