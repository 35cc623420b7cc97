#include "shell/WindowRegistry.h"

namespace tarvik {

// The admin module's windows, by kind.
void registerAdminWindows(WindowRegistry& registry) {
    (void)registry;
}

} // namespace tarvik
