#include "forms/WindowRegistry.h"

namespace tarvik {

// The reports module's windows, by kind.
void registerReportsWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
