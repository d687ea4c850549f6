#include "platform/x11/ApplicationWindowX11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstdint>
#include <cstring>

namespace platform::x11 {

namespace {
constexpr int kQuitPollMs = 100;
}

ApplicationWindowX11::~ApplicationWindowX11() {
    if (!display_) return;
    if (window_ != None) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool ApplicationWindowX11::Create(const char* title, int width, int height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, unsigned(width),
                                  unsigned(height), 0, BlackPixel(display_, screen),
                                  WhitePixel(display_, screen));
    XStoreName(display_, window_, title);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    int(std::strlen(title)));
    XClassHint classHint{const_cast<char*>("morvane-controller"),
                         const_cast<char*>("MorvaneController")};
    XSetClassHint(display_, window_, &classHint);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XSelectInput(display_, window_, StructureNotifyMask);
    XSync(display_, False);
    return true;
}

void* ApplicationWindowX11::Handle() const {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

void ApplicationWindowX11::Show() {
    XMapRaised(display_, window_);
    XSync(display_, False);
}

bool ApplicationWindowX11::CloseRequested(const XEvent& event) const {
    return event.type == ClientMessage &&
           Atom(event.xclient.data.l[0]) == deleteWindow_;
}

void ApplicationWindowX11::Run(const std::function<bool()>& quitRequested,
                               const std::function<void()>& beforeClosing) {
    bool closing = false;
    while (!closing && !quitRequested()) {
        while (!closing && XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            closing = CloseRequested(event);
        }
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        if (!closing) poll(&connection, 1, kQuitPollMs);
    }
    beforeClosing();
}

}  // namespace platform::x11
