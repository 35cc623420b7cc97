#include "shell/WindowRegistry.h"

namespace tarvik {

// The basic module's windows, by kind.
void registerBasicWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
