/*
 * Fills one WindowRegistry by calling ten module registration functions on it in turn, from the
 * shell's windows to the reports'.
 */
#include "forms/WindowRegistry.h"

namespace tarvik {

void registerShellWindows(WindowRegistry&);
void registerFormsWindows(WindowRegistry&);
void registerBasicWindows(WindowRegistry&);
void registerWarehouseWindows(WindowRegistry&);
void registerPurchasingWindows(WindowRegistry&);
void registerFinanceWindows(WindowRegistry&);
void registerProductionWindows(WindowRegistry&);
void registerAdminWindows(WindowRegistry&);
void registerStaffWindows(WindowRegistry&);
void registerReportsWindows(WindowRegistry&);

// The same registry r collects the entries of all ten calls, the shell's and the forms' first and
// the reports' last.
void registerAllWindows(WindowRegistry& r) {
    registerShellWindows(r);
    registerFormsWindows(r);
    registerBasicWindows(r);
    registerWarehouseWindows(r);
    registerPurchasingWindows(r);
    registerFinanceWindows(r);
    registerProductionWindows(r);
    registerAdminWindows(r);
    registerStaffWindows(r);
    registerReportsWindows(r);
}

} // namespace tarvik
