#include "finance/ui/MoneyWindows.h"
#include "forms/WindowRegistry.h"

namespace tarvik {

// The finance module's windows, by kind.
void registerFinanceWindows(WindowRegistry& registry) {
    registerMoneyWindows(registry);
}

} // namespace tarvik
