#pragma once

#include <X11/Xlib.h>

#include <functional>

namespace platform::x11 {

// The application's top-level window on X11: the editor opens as its child (the editor's own
// thread serves it) and grows the window with its corner handle. The window manager's close
// button, or the application asking to quit, ends Run. Thread that made it only; it has an
// X connection of its own.
class ApplicationWindowX11 {
public:
    ApplicationWindowX11() = default;
    ~ApplicationWindowX11();
    ApplicationWindowX11(const ApplicationWindowX11&) = delete;
    ApplicationWindowX11& operator=(const ApplicationWindowX11&) = delete;

    // Makes the window, unmapped, with the given size; false without a display.
    bool Create(const char* title, int width, int height);
    // The window as the editor takes its parent.
    void* Handle() const;
    void Show();
    // Runs until the window is closed or `quitRequested` answers true (asked about ten times
    // a second); `beforeClosing` runs while the window still exists.
    void Run(const std::function<bool()>& quitRequested,
             const std::function<void()>& beforeClosing);

private:
    bool CloseRequested(const XEvent& event) const;

    Display* display_ = nullptr;
    Window window_ = None;
    Atom deleteWindow_ = None;
};

}  // namespace platform::x11
