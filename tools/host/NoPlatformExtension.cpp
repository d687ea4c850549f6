#include "ScriptExtension.h"

// The Linux host has no editor window yet: the module's editor does not open there.
std::unique_ptr<ScriptExtension> MakePlatformExtension(ModuleLoader&, HostCallback&) { return nullptr; }
