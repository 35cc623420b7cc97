#include "forms/WindowRegistry.h"

namespace tarvik {

// The shell's own windows (login, about) are not menu functions.
void registerShellWindows(WindowRegistry& registry) { (void)registry; }

} // namespace tarvik
