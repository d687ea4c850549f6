// The symbols a host looks up in the module: the entry points and nothing else. The test
// build of the module adds the entries of TestExports.cpp.
#include "vst2/EntryPoint.h"

#if defined(_WIN32)
#define MORVANE_EXPORT extern "C" __declspec(dllexport)
#else
#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MORVANE_EXPORT vst::AEffect* VSTPluginMain(vst::HostCallback host) {
    return CreateMorvaneEffect(host);
}

// Older hosts look for "main"; the name is given by label because a C++ function may not be
// called main.
MORVANE_EXPORT vst::AEffect* LegacyMain(vst::HostCallback host) __asm__("main");
vst::AEffect* LegacyMain(vst::HostCallback host) { return VSTPluginMain(host); }
