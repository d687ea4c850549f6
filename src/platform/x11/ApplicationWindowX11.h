#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <optional>

namespace platform::x11 {

// The application's top-level window on X11: the editor opens as its child (the editor's own
// thread serves it) and grows the window with its corner handle, the only way to scale it:
// the window manager is told that the window has the editor's size and no other. It carries
// the process's id, the machine's name and the application's icon, so that desktop tools
// find it. The window manager's close button, the application asking to quit or the end of
// the X server ends Run.
// Thread that made it only; it has an X connection of its own.
class ApplicationWindowX11 {
public:
    struct Placement {
        // Where the client area goes on the screen; none: where the window manager likes.
        std::optional<int> x;
        std::optional<int> y;
        bool alwaysOnTop = false;
    };

    ApplicationWindowX11() = default;
    ~ApplicationWindowX11();
    ApplicationWindowX11(const ApplicationWindowX11&) = delete;
    ApplicationWindowX11& operator=(const ApplicationWindowX11&) = delete;

    // Makes the window, unmapped, with the given size; false without a display. A place
    // that is off the screen is not used.
    bool Create(const char* title, int width, int height, const Placement& placement);
    // The window as the editor takes its parent.
    void* Handle() const;
    void Show();
    // Runs until the window is closed or `quitRequested` answers true (asked about ten times
    // a second); `beforeClosing` runs while the window still exists. `moved` learns where
    // the client area is on the screen whenever that changes.
    void Run(const std::function<bool()>& quitRequested,
             const std::function<void()>& beforeClosing,
             const std::function<void(int x, int y)>& moved);
    // True once the connection to the X server broke: Run has ended, and nothing more is
    // drawn or asked of the server.
    bool DisplayLost() const { return displayLost_; }

private:
    bool CloseRequested(const XEvent& event) const;
    bool LostConnection();
    void SetFixedSize(int width, int height);
    void SetProcessProperties();
    void SetIcon();
    void Place(const Placement& placement, int width, int height);
    void FollowEditorSize(const XConfigureEvent& event);
    void ReportPosition(const std::function<void(int x, int y)>& moved);

    Display* display_ = nullptr;
    Window window_ = None;
    Atom deleteWindow_ = None;
    std::optional<int> placedX_;
    std::optional<int> placedY_;
    int lastX_ = -1;
    int lastY_ = -1;
    bool displayLost_ = false;
};

}  // namespace platform::x11
