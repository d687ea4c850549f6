#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// Xlib's default error handler ends the process, and the handler is one for the whole
// process, shared with the host. The editor puts its own in front while it has a connection:
// errors on the editor's connections are counted and ignored (a window of the host that is
// gone, a focus that cannot be given), errors on any other connection go to the handler that
// was there before.
class XErrorTrap {
public:
    // Registers a connection of the editor's; the handler is installed with the first one.
    static void Watch(Display* display);
    // Forgets the connection; the previous handler is put back with the last one, when the
    // handler is still the editor's.
    static void Forget(Display* display);
    // Errors seen on the connection since the last call (after an XSync by the caller).
    static int TakeErrors(Display* display);
};

}  // namespace platform::x11
