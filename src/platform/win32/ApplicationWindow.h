#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace platform::win32 {

// The application's top-level window: a frame whose client area holds the editor window.
// The editor grows and shrinks the frame itself when its corner handle changes the scale.
// Closing the frame ends the message loop. Thread that made it only.
class ApplicationWindow {
public:
    static constexpr const char* kClassName = "MorvaneControllerApplication";

    struct Placement {
        // Where the client area goes on the screen; none: where the system likes.
        std::optional<int> x;
        std::optional<int> y;
        bool alwaysOnTop = false;
    };

    ApplicationWindow() = default;
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    // Makes the frame, hidden, with a client area of the given size; false when it failed.
    // A place on no monitor is not used.
    bool Create(const char* title, int clientWidth, int clientHeight, const Placement& placement);
    HWND Handle() const { return frame_; }
    void Show();
    // Runs until the window is closed; `beforeClosing` runs while the window still exists.
    int Run(std::function<void()> beforeClosing);
    // Closes the window as the user would. Any thread.
    void Close();
    // Learns where the client area is on the screen whenever the frame moves.
    void OnMoved(std::function<void(int x, int y)> moved) { moved_ = std::move(moved); }
    // Runs when Windows ends the session: the process ends right after it.
    void OnSessionEnd(std::function<void()> ending) { sessionEnding_ = std::move(ending); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void ReportPosition();

    HWND frame_ = nullptr;
    std::function<void()> beforeClosing_;
    std::function<void(int x, int y)> moved_;
    std::function<void()> sessionEnding_;
};

}  // namespace platform::win32
