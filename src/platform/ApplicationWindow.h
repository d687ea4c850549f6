#pragma once

// The application's top-level window, the seam's side of it: the one application main makes
// it, opens the editor inside it and runs its event loop; an implementation per platform only
// makes the system calls (the window, its title, icon and placement, the loop).

#include <optional>
#include <string>

namespace platform {

// Where the window goes: the client area's place on the screen (none: where the system
// likes), and whether it is kept above other windows.
struct WindowPlacement {
    std::optional<int> x;
    std::optional<int> y;
    bool alwaysOnTop = false;
};

// What the window reports while its loop runs. Thread that runs the loop, unless said
// otherwise.
class ApplicationWindowEvents {
public:
    virtual ~ApplicationWindowEvents() = default;

    // True ends the loop. Asked about ten times a second where nothing else wakes the loop
    // (X11); where Close wakes it (Windows), not at all.
    virtual bool QuitRequested() = 0;
    // The client area is now at (x, y) on the screen.
    virtual void Moved(int x, int y) = 0;
    // The loop ends; the window still exists.
    virtual void Closing() = 0;
    // The system ends the user's session: the process ends right after this returns.
    virtual void SessionEnding() = 0;
};

// Thread that made it, unless said otherwise.
class ApplicationWindow {
public:
    virtual ~ApplicationWindow() = default;

    // Makes the window, hidden, with a client area of the given size; false when it could
    // not be made (Fault says why). A remembered place that is off the screen is not used.
    virtual bool Create(const std::string& title, int width, int height,
                        const WindowPlacement& placement) = 0;
    // The window as the editor takes its parent.
    virtual void* Handle() const = 0;
    virtual void Show() = 0;
    // Runs the event loop until the window is closed or QuitRequested answers true.
    virtual void Run(ApplicationWindowEvents& events) = 0;
    // Closes the window as the user would. Any thread.
    virtual void Close() = 0;
    // Why the window could not be made, or why the loop ended by itself (the connection to
    // the display broke); empty when nothing went wrong.
    virtual std::string Fault() const = 0;
};

}  // namespace platform
