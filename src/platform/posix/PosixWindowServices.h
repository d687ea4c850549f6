#pragma once

#include "platform/WindowServices.h"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// The Linux side of the editor without a window: a back buffer in memory with text drawn by
// cairo. The X11 window and the scripted window of the tests build on it; on its own the host
// is told that the editor cannot open, and menus, dialogs and message boxes answer as if the
// user dismissed them.
class PosixWindowServices : public WindowServices {
public:
    explicit PosixWindowServices(WindowEvents& events) : events_(events) {}
    ~PosixWindowServices() override;

    bool OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) override;
    void CloseWindow() override {}
    bool IsWindowOpen() const override { return false; }
    IBounds WindowPlacement() const override { return {}; }
    void ResizeWindowBy(int, int) override {}
    bool SetTopLevelTopmost(bool) override { return false; }
    bool IsTopLevelTopmost() override { return false; }

    void Invalidate(const IBounds&) override {}
    void Validate(const IBounds&) override {}
    void UpdateNow() override {}

    PixelBuffer MakeBackBuffer(int width, int height) override;
    void MeasureText(const ITextStyle& style, const std::string& text, int& width,
                     int& height) override;
    void DrawText(const ITextStyle& style, const std::string& text,
                  const IBounds& bounds) override;

    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    bool HasMouseCapture() const override { return false; }
    void TrackMouseLeave() override {}
    void SetCursorShape(CursorShape) override {}

    int ShowPopupMenu(const std::vector<NativeMenuItem>&, int, int) override { return -1; }
    bool ChooseFile(FileAction action, std::string& path, std::string& folder,
                    const std::string& extensions, const std::string& title) override;
    int ShowMessage(const std::string&, const std::string&, int) override { return 0; }

    bool OpenEntryField(const EntryField&) override { return false; }
    std::string EntryFieldText() override { return {}; }
    void CloseEntryField() override {}

protected:
    WindowEvents& Events() { return events_; }
    // Has the editor paint the area, with text kept inside it as the editor keeps its lines.
    void PaintClipped(const IBounds& area);
    cairo_surface_t* Surface() const { return surface_; }

private:
    WindowEvents& events_;
    std::vector<std::uint32_t> pixels_;
    PixelBuffer buffer_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* textContext_ = nullptr;
};

}  // namespace platform
