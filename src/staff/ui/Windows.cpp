#include "forms/WindowRegistry.h"

namespace tarvik {

// The staff module's windows, by kind.
void registerStaffWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
