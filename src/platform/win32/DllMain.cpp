// The library entry routine of the Windows module: it keeps the module handle.
#include "platform/ModuleHandle.h"

#include <windows.h>

namespace {
HINSTANCE moduleHandle = nullptr;
}

void* platform::ModuleHandle() { return moduleHandle; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
    moduleHandle = instance;
    return TRUE;
}
