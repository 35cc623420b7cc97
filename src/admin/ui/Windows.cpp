/*
 * Registers each admin window under its form name in the WindowRegistry. Each factory builds a
 * fresh window for the AppContext it is given.
 */
#include "admin/ui/BackupWindow.h"
#include "admin/ui/FavouritesWindow.h"
#include "admin/ui/PasswordWindow.h"
#include "admin/ui/UserWindow.h"
#include "admin/ui/WorkflowWindow.h"
#include "forms/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The admin module's windows, by kind.
void registerAdminWindows(WindowRegistry& registry) {
    // The factories return FunctionWindow*, so every window class listed here must derive from
    // FunctionWindow.
    registry.add(u"Sys_EnterUserInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new UserWindow(ctx); });
    registry.add(u"Sys_ChangePasswordForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new PasswordWindow(ctx); });
    registry.add(u"Sys_SetFaverFunctionForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new FavouritesWindow(ctx); });
    registry.add(u"Sys_BackupDataBaseForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new BackupWindow(ctx); });
    registry.add(u"Sys_FindWorkflowForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new WorkflowWindow(ctx); });
}

} // namespace tarvik
