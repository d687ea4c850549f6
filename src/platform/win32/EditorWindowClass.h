#pragma once

#include <windows.h>

namespace platform::win32 {

// The window class every editor window of the process shares. The first editor window
// registers it and the last one to close unregisters it, so a module that is unloaded after
// its editors closed leaves no class behind pointing into freed code.
// Editor thread (the host's user-interface thread) only.
class EditorWindowClass {
public:
    static constexpr const char* kName = "IEffectWndClass";

    // Counts one more editor window; the first registers the class. False when the class
    // could not be registered (the count is then taken back).
    static bool Acquire(HINSTANCE module, WNDPROC procedure);
    // Counts one editor window less; at zero the class is unregistered.
    static void Release(HINSTANCE module);
    static int OpenWindows() { return openWindows_; }

private:
    static inline int openWindows_ = 0;
};

}  // namespace platform::win32
