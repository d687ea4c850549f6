#pragma once

#include <functional>

namespace platform::x11 {

// Who serves an open X11 editor: a thread of the editor's own (EditorThread) or the host's
// main thread (MainThreadServer). It reports the connection's events and the redraw timer's
// ticks, always on the one thread that serves the editor.
class EditorServer {
public:
    // Serving thread: reports the X events waiting and, when `timerDue`, one tick.
    using Serve = std::function<void(bool timerDue)>;

    virtual ~EditorServer() = default;
    // Host's user-interface thread. Starts serving; false when it cannot.
    virtual bool Start(int connection, int periodMs, Serve serve) = 0;
    // Ends serving; once it returns nothing is reported any more (from the serving thread
    // itself: once the current report returns).
    virtual void Stop() = 0;
    virtual bool Stopping() const = 0;
    // Serving thread, inside a modal loop (menu, message, dialog): waits until the
    // connection or `otherFd` has input or `timeoutMs` passed (-1: no limit). False when
    // serving ends.
    virtual bool WaitForInput(int otherFd, int timeoutMs) = 0;
};

}  // namespace platform::x11
