// The CLAP host's editor window on Windows: a top-level window whose handle goes to the
// plugin, served by the host thread's message loop, and real input through SendInput.
#include "../ClapGuiWindow.h"
#include "InputDriver.h"

#include <windows.h>

namespace {

constexpr const char* kClassName = "MorvaneClapHostWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

class ClapWin32GuiWindow final : public ClapGuiWindow {
public:
    ~ClapWin32GuiWindow() override { Close(); }

    const char* Api() const override { return clap::kWindowApiWin32; }

    bool Open(std::uint32_t width, std::uint32_t height, clap::Window& parent, std::string& error) override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);  // fails harmlessly when already registered
        const SIZE outer = OuterSize(width, height);
        frame_ = CreateWindowExA(0, kClassName, "Morvane CLAP host", kStyle, 0, 0, outer.cx, outer.cy, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        if (frame_ == nullptr) {
            error = "CreateWindowEx failed with error " + std::to_string(GetLastError());
            return false;
        }
        ShowWindow(frame_, SW_SHOW);
        UpdateWindow(frame_);
        parent.api = clap::kWindowApiWin32;
        parent.win32 = frame_;
        return true;
    }

    void Resize(std::uint32_t width, std::uint32_t height) override {
        if (frame_ == nullptr) return;
        const SIZE outer = OuterSize(width, height);
        SetWindowPos(frame_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Size(std::uint32_t& width, std::uint32_t& height) override {
        RECT client{};
        if (frame_ != nullptr) GetClientRect(frame_, &client);
        width = std::uint32_t(client.right - client.left);
        height = std::uint32_t(client.bottom - client.top);
    }

    void Pump(int milliseconds, const std::function<void()>& serve) override {
        const ULONGLONG deadline = GetTickCount64() + ULONGLONG(milliseconds);
        do {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            serve();
            Sleep(10);
        } while (GetTickCount64() < deadline);
    }

    bool StartInput(const std::vector<std::string>& words, std::string& error) override {
        std::vector<InputStep> steps;
        if (!InputDriver::Check(words, steps, error)) return false;
        input_.Start(std::move(steps), &LocateEditor, this);
        return true;
    }

    bool InputBusy() const override { return input_.Busy(); }
    std::string InputError() const override { return input_.Error(); }

    void Close() override {
        if (frame_ != nullptr) DestroyWindow(frame_);
        frame_ = nullptr;
    }

private:
    static SIZE OuterSize(std::uint32_t width, std::uint32_t height) {
        RECT outer{0, 0, LONG(width), LONG(height)};
        AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
        return {outer.right - outer.left, outer.bottom - outer.top};
    }

    static HWND LocateEditor(void* self) {
        return GetWindow(static_cast<ClapWin32GuiWindow*>(self)->frame_, GW_CHILD);
    }

    HWND frame_ = nullptr;
    InputDriver input_;
};

}  // namespace

std::unique_ptr<ClapGuiWindow> MakeClapGuiWindow() { return std::make_unique<ClapWin32GuiWindow>(); }
