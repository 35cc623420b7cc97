#include "shell/WindowRegistry.h"

namespace tarvik {

// The warehouse module's windows, by kind.
void registerWarehouseWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
