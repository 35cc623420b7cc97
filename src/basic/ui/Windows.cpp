/*
 * Fills the window registry with the basic module's windows, each under the text key that names
 * its kind. Every entry is a lambda that takes the AppContext and returns a newly built
 * FunctionWindow, either by constructing a concrete window class or by calling a make function.
 * One window class can serve two keys when a constructor argument tells the kinds apart. The
 * registry, not this code, decides when a factory runs.
 */
#include "basic/ui/BasicPickers.h"
#include "basic/ui/BomWindows.h"
#include "basic/ui/DictionaryWindow.h"
#include "basic/ui/MaterialWindows.h"
#include "basic/ui/OrganisationWindows.h"
#include "basic/ui/PartnerWindows.h"
#include "basic/ui/ProcessWindows.h"
#include "forms/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The basic module's windows, by kind.
void registerBasicWindows(WindowRegistry& registry) {
    // The explicit return type makes the lambda yield the base FunctionWindow pointer instead of
    // the concrete class pointer, so each factory has the same result type.
    registry.add(u"Bas_InitOrganInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrganisationWindow(ctx); });
    registry.add(u"Bas_InitLibBoxInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new WarehouseWindow(ctx); });
    registry.add(u"Bas_InitDeptInfoFrom"_s, [](AppContext& ctx) -> FunctionWindow* { return new DepartmentWindow(ctx); });
    registry.add(u"Bas_InitAccountNoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new AccountWindow(ctx); });
    registry.add(u"Bas_InitDataDictForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new DictionaryWindow(ctx); });
    // The client and provider keys build the same PartnerWindow class; only the PartnerService
    // kind passed in differs.
    registry.add(u"Bas_InitClientForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new PartnerWindow(ctx, PartnerService::Kind::Client);
    });
    registry.add(u"Bas_InitProviderForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        return new PartnerWindow(ctx, PartnerService::Kind::Provider);
    });
    registry.add(u"Bas_InitMaterSortForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new CategoryWindow(ctx); });
    registry.add(u"Bas_InitMaterInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new MaterialWindow(ctx); });
    registry.add(u"Bas_ShowMaterInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new MaterialCardWindow(ctx); });
    registry.add(u"Pub_ListDataDictForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new DictionaryPicker(ctx); });
    // No return type is written here because the make function's result is returned unchanged.
    registry.add(u"Pub_ListClientForm"_s, [](AppContext& ctx) { return makeClientPicker(ctx); });
    registry.add(u"Pub_ListProviderForm"_s, [](AppContext& ctx) { return makeProviderPicker(ctx); });
    registry.add(u"Pub_ListMaterSortForm"_s, [](AppContext& ctx) { return makeCategoryPicker(ctx); });
    registry.add(u"Pub_ListMaterialInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new MaterialPicker(ctx); });
    // The process and routing windows declared in ProcessWindows.h, under the keys their header
    // comments name.
    registry.add(u"Bas_InitFlowInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new ProcessWindow(ctx); });
    registry.add(u"Bas_InitProductFlowForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new RoutingWindow(ctx); });
    // Two separate keys for the two process pickers, so a caller chooses between them by the key
    // it asks for.
    registry.add(u"Pub_ListFlowInfoForm"_s, [](AppContext& ctx) { return makeProcessPicker(ctx); });
    registry.add(u"Pub_ListProFlowForm"_s, [](AppContext& ctx) { return makeOrderProcessPicker(ctx); });
    registry.add(u"Bas_InitBomInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new BomSetupWindow(ctx); });
    registry.add(u"Bas_FindBomInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new BomFindWindow(ctx); });
    registry.add(u"Bas_EditBOMForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new BomEditWindow(ctx); });
    registry.add(u"Pub_ListBomForm"_s, [](AppContext& ctx) { return makeBomPicker(ctx); });
}

} // namespace tarvik
