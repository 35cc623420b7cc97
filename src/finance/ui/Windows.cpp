#include "finance/ui/HandOverWindows.h"
#include "finance/ui/MoneyWindows.h"
#include "finance/ui/OpenItemWindows.h"
#include "forms/WindowRegistry.h"

namespace tarvik {

// The finance module's windows, by kind.
void registerFinanceWindows(WindowRegistry& registry) {
    registerMoneyWindows(registry);
    registerHandOverWindows(registry);
    registerOpenItemWindows(registry);
}

} // namespace tarvik
