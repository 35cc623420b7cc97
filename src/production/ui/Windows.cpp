#include "forms/WindowRegistry.h"

namespace tarvik {

// The production module's windows, by kind.
void registerProductionWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
