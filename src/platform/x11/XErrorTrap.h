#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// Xlib's default error handlers end the process, and each handler is one for the whole
// process, shared with the host. The editor puts its own in front while it has a connection:
// errors on the editor's connections are counted and ignored (a window of the host that is
// gone, a focus that cannot be given), errors on any other connection go to the handler that
// was there before. The same holds for the loss of the connection (the X server ended): for
// the editor's connections it is noted, and Xlib returns to the caller instead of ending the
// host (the connection's own exit handler returns too); any other connection goes to the
// host's handler.
class XErrorTrap {
public:
    // Registers a connection of the editor's; the handlers are installed with the first one.
    static void Watch(Display* display);
    // Forgets the connection; the previous handlers are put back with the last one, when the
    // handler is still the editor's.
    static void Forget(Display* display);
    // Errors seen on the connection since the last call (after an XSync by the caller).
    static int TakeErrors(Display* display);
    // Any thread: the connection to the X server broke. Xlib does nothing more on it, and
    // only Close may follow.
    static bool ConnectionLost(Display* display);
    // Forgets the connection and closes it. On a lost connection XCloseDisplay can wait for
    // ever on Xlib's own display lock, so only the socket is closed then and the connection's
    // few kilobytes stay with the process.
    static void Close(Display* display);
};

}  // namespace platform::x11
