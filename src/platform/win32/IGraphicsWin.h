#pragma once

#include "platform/WindowServices.h"
#include "platform/win32/EntryFieldWin.h"
#include "platform/win32/GdiBackBuffer.h"
#include "platform/win32/GdiTextRenderer.h"
#include "platform/win32/TopLevelWindowFinder.h"

#include <windows.h>

// windows.h maps DrawText to DrawTextA; here it is the name of the seam's operation.
#undef DrawText

namespace platform::win32 {

// The editor's Win32 window: a child of the host's window that repaints from its own timer,
// turns mouse and keyboard messages into WindowEvents, passes the keys the editor does not
// take on to the host's top-level window, and makes the GDI, menu, dialog and message-box
// calls the editor asks for. Everything runs on the thread that owns the window (the host's
// user-interface thread).
class IGraphicsWin final : public WindowServices {
public:
    static constexpr const char* kWindowTitle = "IEffect";
    static constexpr UINT_PTR kRedrawTimer = 2;

    explicit IGraphicsWin(WindowEvents& events);
    ~IGraphicsWin() override;
    IGraphicsWin(const IGraphicsWin&) = delete;
    IGraphicsWin& operator=(const IGraphicsWin&) = delete;

    bool OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) override;
    void CloseWindow() override;
    bool IsWindowOpen() const override { return window_ != nullptr; }
    IBounds WindowPlacement() const override;
    void ResizeWindowBy(int dw, int dh) override;
    bool SetTopLevelTopmost(bool topmost) override;
    bool IsTopLevelTopmost() override;

    void Invalidate(const IBounds& area) override;
    void Validate(const IBounds& area) override;
    void UpdateNow() override;

    PixelBuffer MakeBackBuffer(int width, int height) override;
    void MeasureText(const ITextStyle& style, const std::string& text, int& width,
                     int& height) override;
    void DrawText(const ITextStyle& style, const std::string& text, const IBounds& bounds) override;

    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool HasMouseCapture() const override;
    void TrackMouseLeave() override;
    void SetCursorShape(CursorShape shape) override;

    int ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x, int y) override;
    bool ChooseFile(FileAction action, std::string& path, std::string& folder,
                    const std::string& extensions, const std::string& title) override;
    int ShowMessage(const std::string& text, const std::string& caption, int type) override;

    bool OpenEntryField(const EntryField& field) override;
    std::string EntryFieldText() override;
    void CloseEntryField() override;

    // The top-level window that holds the editor, or null when none is known.
    HWND TopLevelWindow();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void WindowCreated(HWND window);
    void WindowDestroyed();
    void DropOpenEntry();
    void ReleaseWindowClass();
    void Paint();
    LRESULT KeyDown(WPARAM wParam, LPARAM lParam);
    void PassToRoot(UINT message, WPARAM wParam, LPARAM lParam);
    void Wheel(WPARAM wParam, LPARAM lParam);

    WindowEvents& events_;
    HWND window_ = nullptr;
    HWND parent_ = nullptr;
    bool classHeld_ = false;
    bool crashWriterInstalled_ = false;
    bool releasingCapture_ = false;
    UINT timerPeriod_ = 8;
    GdiBackBuffer backBuffer_;
    GdiTextRenderer text_;
    EntryFieldWin entryField_;
    TopLevelWindowFinder topLevel_;
};

}  // namespace platform::win32
