#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

// Finds the top-level window that holds the editor: the owner of message boxes and the
// window that "Always on top" moves. With the editor open it climbs the parents; with the
// editor closed it looks for a window of this process with the class name seen last time.
// The handle is remembered while it still names a window. Editor thread.
class TopLevelWindowFinder {
public:
    // `editor` is the open editor window, or null.
    HWND Find(HWND editor);

private:
    static HWND Climb(HWND window);
    static HWND FindInProcessByClass(const std::string& className);

    HWND found_ = nullptr;
    std::string className_;
};

}  // namespace platform::win32
