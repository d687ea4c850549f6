#include "platform/x11/XErrorTrap.h"

#include <array>
#include <mutex>

namespace platform::x11 {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);

struct Watched {
    Display* display = nullptr;
    int errors = 0;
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
bool& Installed() {
    static bool installed = false;
    return installed;
}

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

}  // namespace

void XErrorTrap::Watch(Display* display) {
    std::lock_guard<std::mutex> guard(TrapMutex());
    for (Watched& watched : Connections()) {
        if (watched.display) continue;
        watched = {display, 0};
        break;
    }
    if (!Installed()) {
        PreviousHandler() = XSetErrorHandler(&HandleError);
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
    if (anyLeft || !Installed()) return;
    Handler current = XSetErrorHandler(PreviousHandler());
    if (current != &HandleError) XSetErrorHandler(current);  // someone came after us: keep theirs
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

}  // namespace platform::x11
