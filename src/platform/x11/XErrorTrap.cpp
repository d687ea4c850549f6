/*
 * Keeps a process-wide table of up to 16 Xlib connections and puts its own error and I/O-error
 * handlers in front of the ones set before. Watch records a connection and installs the handlers
 * with the first one. The handlers count errors or mark a loss for recorded connections and pass
 * other connections to the saved handlers. TakeErrors and ConnectionLost read the table, and Close
 * uses it to choose how to shut a connection. One mutex guards the table, the saved handlers and
 * the installed flag.
 */
#include "platform/x11/XErrorTrap.h"

#include <unistd.h>

#include <array>
#include <mutex>

namespace platform::x11 {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);
using IoHandler = int (*)(Display*);

// One slot of the table; a null display marks a free slot.
struct Watched {
    Display* display = nullptr;
    int errors = 0;
    bool lost = false;
};

std::mutex& TrapMutex() {
    static std::mutex mutex;
    return mutex;
}
std::array<Watched, 16>& Connections() {
    static std::array<Watched, 16> connections;
    return connections;
}
Handler& PreviousHandler() {
    static Handler previous = nullptr;
    return previous;
}
IoHandler& PreviousIoHandler() {
    static IoHandler previous = nullptr;
    return previous;
}
bool& Installed() {
    static bool installed = false;
    return installed;
}

// Only the first slot holding this display is counted. The saved handler is read under the mutex
// but called after the mutex is released, so the host's handler code never runs while the table is
// locked.
int HandleError(Display* display, XErrorEvent* error) {
    Handler previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(TrapMutex());
        for (Watched& watched : Connections()) {
            if (watched.display == display) {
                ++watched.errors;
                return 0;
            }
        }
        previous = PreviousHandler();
    }
    return previous ? previous(display, error) : 0;
}

int HandleIoError(Display* display) {
    IoHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(TrapMutex());
        for (Watched& watched : Connections()) {
            if (watched.display == display) {
                watched.lost = true;
                return 0;
            }
        }
        previous = PreviousIoHandler();
    }
    return previous ? previous(display) : 0;
}

// Called after the I/O error handler for the editor's connections; returning (instead of
// exiting, as Xlib's own does) makes Xlib mark the connection dead and return.
void ReturnToCaller(Display*, void*) {}

}  // namespace

void XErrorTrap::Watch(Display* display) {
    std::lock_guard<std::mutex> guard(TrapMutex());
    for (Watched& watched : Connections()) {
        if (watched.display) continue;
        watched = {display, 0, false};
        break;
    }
    // Set for each connection on every call, so every watched connection gets the returning exit
    // handler, not just the first.
    XSetIOErrorExitHandler(display, &ReturnToCaller, nullptr);
    if (!Installed()) {
        PreviousHandler() = XSetErrorHandler(&HandleError);
        PreviousIoHandler() = XSetIOErrorHandler(&HandleIoError);
        Installed() = true;
    }
}

void XErrorTrap::Forget(Display* display) {
    std::lock_guard<std::mutex> guard(TrapMutex());
    bool anyLeft = false;
    for (Watched& watched : Connections()) {
        if (watched.display == display) watched = {};
        anyLeft = anyLeft || watched.display;
    }
    // While connections are still recorded, or nothing was installed, the handlers stay as they
    // are.
    if (anyLeft || !Installed()) return;
    Handler current = XSetErrorHandler(PreviousHandler());
    if (current != &HandleError) XSetErrorHandler(current);  // someone came after us: keep theirs
    IoHandler currentIo = XSetIOErrorHandler(PreviousIoHandler());
    if (currentIo != &HandleIoError) XSetIOErrorHandler(currentIo);
    Installed() = false;
}

int XErrorTrap::TakeErrors(Display* display) {
    std::lock_guard<std::mutex> guard(TrapMutex());
    for (Watched& watched : Connections()) {
        if (watched.display != display) continue;
        const int errors = watched.errors;
        watched.errors = 0;
        return errors;
    }
    return 0;
}

bool XErrorTrap::ConnectionLost(Display* display) {
    std::lock_guard<std::mutex> guard(TrapMutex());
    for (const Watched& watched : Connections()) {
        if (watched.display == display) return watched.lost;
    }
    return false;
}

void XErrorTrap::Close(Display* display) {
    // Read before Forget, because Forget clears the slot and with it the lost flag.
    const bool lost = ConnectionLost(display);
    Forget(display);
    if (lost) {
        close(ConnectionNumber(display));
    } else {
        XCloseDisplay(display);
    }
}

}  // namespace platform::x11
