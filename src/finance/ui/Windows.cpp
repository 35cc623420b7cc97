#include "forms/WindowRegistry.h"

namespace tarvik {

// The finance module's windows, by kind.
void registerFinanceWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
