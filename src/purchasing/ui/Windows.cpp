#include "shell/WindowRegistry.h"

namespace tarvik {

// The purchasing module's windows, by kind.
void registerPurchasingWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
