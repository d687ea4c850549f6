#pragma once

#include <windows.h>

#include <functional>

namespace platform::win32 {

// The application's top-level window: a frame whose client area holds the editor window.
// The editor grows and shrinks the frame itself when its corner handle changes the scale.
// Closing the frame ends the message loop. Thread that made it only.
class ApplicationWindow {
public:
    static constexpr const char* kClassName = "MorvaneControllerApplication";

    ApplicationWindow() = default;
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    // Makes the frame, hidden, with a client area of the given size; false when it failed.
    bool Create(const char* title, int clientWidth, int clientHeight);
    HWND Handle() const { return frame_; }
    void Show();
    // Runs until the window is closed; `beforeClosing` runs while the window still exists.
    int Run(std::function<void()> beforeClosing);
    // Closes the window as the user would.
    void Close();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND frame_ = nullptr;
    std::function<void()> beforeClosing_;
};

}  // namespace platform::win32
