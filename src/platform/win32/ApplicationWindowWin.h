#pragma once

#include "platform/ApplicationWindow.h"

#include <windows.h>

namespace platform::win32 {

// The application's top-level window: a frame whose client area holds the editor window.
// The editor grows and shrinks the frame itself when its corner handle changes the scale.
// Closing the frame ends the message loop. A place on no monitor is not used.
class ApplicationWindowWin final : public ApplicationWindow {
public:
    static constexpr const char* kClassName = "MorvaneControllerApplication";

    ApplicationWindowWin() = default;
    ~ApplicationWindowWin() override;
    ApplicationWindowWin(const ApplicationWindowWin&) = delete;
    ApplicationWindowWin& operator=(const ApplicationWindowWin&) = delete;

    bool Create(const std::string& title, int width, int height,
                const WindowPlacement& placement) override;
    void* Handle() const override { return frame_; }
    void Show() override;
    void Run(ApplicationWindowEvents& events) override;
    void Close() override;
    std::string Fault() const override { return fault_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void ReportPosition();

    HWND frame_ = nullptr;
    ApplicationWindowEvents* events_ = nullptr;
    std::string fault_;
};

}  // namespace platform::win32
