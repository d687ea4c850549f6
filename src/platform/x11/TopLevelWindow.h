#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// The host's top-level window that holds the editor, and the window manager's "above" state
// of it (_NET_WM_STATE_ABOVE).
class TopLevelWindow {
public:
    // The client window the window manager knows (the ancestor with WM_STATE), or the root's
    // child when no window manager marks one; None when `inside` is gone.
    static Window Find(Display* display, Window inside);
    // Asks the window manager to keep the window above others, or not; false without one.
    static bool SetAbove(Display* display, Window topLevel, bool above);
    static bool IsAbove(Display* display, Window topLevel);
};

}  // namespace platform::x11
