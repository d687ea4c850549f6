#pragma once

#include "platform/ApplicationWindow.h"

#include <X11/Xlib.h>

#include <atomic>
#include <optional>
#include <string>

namespace platform::x11 {

// The application's top-level window on X11: the editor opens as its child (the editor's own
// thread serves it) and grows the window with its corner handle, the only way to scale it:
// the window manager is told that the window has the editor's size and no other. It carries
// the process's id, the machine's name and the application's icon, so that desktop tools
// find it. The window manager's close button, Close, the application asking to quit or the
// end of the X server ends Run; once the server is gone nothing more is drawn or asked of it.
// It has an X connection of its own.
class ApplicationWindowX11 final : public ApplicationWindow {
public:
    ApplicationWindowX11() = default;
    ~ApplicationWindowX11() override;
    ApplicationWindowX11(const ApplicationWindowX11&) = delete;
    ApplicationWindowX11& operator=(const ApplicationWindowX11&) = delete;

    bool Create(const std::string& title, int width, int height,
                const WindowPlacement& placement) override;
    void* Handle() const override;
    void Show() override;
    void Run(ApplicationWindowEvents& events) override;
    // Asks the loop to end at its next look (within a tenth of a second).
    void Close() override { closeAsked_ = true; }
    std::string Fault() const override;

private:
    bool CloseRequested(const XEvent& event) const;
    bool LostConnection();
    void SetFixedSize(int width, int height);
    void SetProcessProperties();
    void SetIcon();
    void Place(const WindowPlacement& placement, int width, int height);
    void FollowEditorSize(const XConfigureEvent& event);
    void ReportPosition(ApplicationWindowEvents& events);

    Display* display_ = nullptr;
    Window window_ = None;
    Atom deleteWindow_ = None;
    std::optional<int> placedX_;
    std::optional<int> placedY_;
    int lastX_ = -1;
    int lastY_ = -1;
    bool displayLost_ = false;
    bool noDisplay_ = false;
    std::atomic<bool> closeAsked_{false};
};

}  // namespace platform::x11
