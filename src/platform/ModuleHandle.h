#pragma once

namespace platform {
// The handle of this module as the system's loader gave it, or null.
void* ModuleHandle();
}  // namespace platform
