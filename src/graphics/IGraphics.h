#pragma once

#include "graphics/EditorEventRouter.h"
#include "graphics/EditorLink.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/IControl.h"
#include "graphics/IGuiResize.h"
#include "graphics/IMenuModel.h"
#include "graphics/ValueEntry.h"
#include "platform/WindowServices.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class IEditorDelegate;

// The editor's graphics object: owns the controls, the back buffer the controls paint into,
// and the editor side of the window (which control an event goes to, the redraw cycle, menus,
// value entry and dialogs). The operating system is reached only through WindowServices.
// Everything runs on the editor thread (see IEditorLink for the host's calls); values reach
// it through the plugin's mailbox, and the controls draw only the values it holds itself.
class IGraphics : public IEditorLink, public platform::WindowEvents {
public:
    IGraphics(IEditorDelegate& plugin, int width, int height, int frameRate);
    ~IGraphics() override;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // Swaps the platform side, e.g. for a scripted one in tests; the back buffer is remade.
    void UseWindowServices(std::unique_ptr<platform::WindowServices> services);
    platform::WindowServices& Services() { return *services_; }

    // ---- Controls ----
    void AttachBackground(const IRgba& colour);
    // Puts the control on top of the list and returns its index.
    int AttachControl(std::unique_ptr<IControl> control);
    const std::vector<std::unique_ptr<IControl>>& Controls() const { return controls_; }
    IControl* ControlAt(int index) const;
    // Takes the scaling component; PrepareForPlugin puts it on top of the list.
    void AdoptGuiResize(std::unique_ptr<IGuiResize> resize);
    IGuiResize* GuiResize() const { return guiResize_; }
    void SetMouseOverTracking(bool on) { router_.SetMouseOverTracking(on); }
    double Scale() const;
    // Editor thread: the value (natural units) the editor shows for a parameter.
    double ShownValue(int paramIndex) const;

    // ---- Drawing into the back buffer ----
    // Measures one line: height is the style's size; see the alignment rules in the .cpp.
    void MeasureText(const ITextStyle& style, const std::string& text, IBounds& bounds);
    bool RenderText(const ITextStyle& style, const std::string& text, const IBounds& bounds);
    void RenderLine(const IRgba& colour, double x1, double y1, double x2, double y2,
                    double opacity, bool antialiased);
    void FillBounds(const IRgba& colour, const IBounds& bounds, double opacity);
    const platform::PixelBuffer& BackBuffer() const { return backBuffer_; }

    // ---- Window ----
    void SetEditorSize(int width, int height);
    void SetCursorShape(platform::CursorShape shape);
    bool IsWindowOpen() const { return services_->IsWindowOpen(); }
    // Keeps the top-level window above others (or not); false when that failed.
    bool SetTopLevelTopmost(bool topmost) { return services_->SetTopLevelTopmost(topmost); }
    // Whether the top-level window is now above others, whoever put it there.
    bool IsTopLevelTopmost() { return services_->IsTopLevelTopmost(); }

    // ---- Asking the user ----
    void PromptForValue(IControl* control, int paramIndex, const IBounds& bounds);
    // Shows the menu below `bounds`; the menu (or submenu) whose entry was chosen, or null.
    IMenuModel* ShowPopupMenu(IMenuModel& menu, const IBounds& bounds);
    // Empty path when the window is closed or the dialog was cancelled. An empty title gives
    // the platform's own.
    void ChooseFile(std::string& path, platform::FileAction action, std::string& folder,
                    const std::string& extensions, const std::string& title = {});
    int ShowMessage(const std::string& text, const std::string& caption, int type);
    const ValueEntry& Entry() const { return entry_; }

    // ---- IEditorLink ----
    bool OpenWindow(void* parent) override;
    void CloseWindow() override;
    void PrepareForPlugin() override;
    void TakeValueFromPlugin(int paramIndex, double normalized) override;
    void ShowValue(int paramIndex, double value) override;
    void RebuildSurface(int width, int height) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // ---- platform::WindowEvents ----
    void ButtonPressed(int x, int y, const IMouseKeys& keys) override;
    void ButtonReleased(int x, int y, const IMouseKeys& keys) override;
    void PointerMoved(int x, int y, const IMouseKeys& keys) override;
    void DoubleClicked(int x, int y, const IMouseKeys& keys) override;
    void WheelTurned(int x, int y, const IMouseKeys& keys, int delta) override;
    void PointerLeftWindow() override;
    void MouseCaptureLost() override { router_.ReleaseCapture(); }
    bool KeyPressed(int x, int y, int virtualKey) override;
    void TimerTick() override;
    void PaintArea(const IBounds& area) override;
    void EntryFocused() override { entry_.Focused(); }
    void EntryCommitRequested() override { entry_.CommitRequested(); }
    void EntryCancelRequested() override { entry_.CancelRequested(); }
    bool EntryAcceptsCharacter(unsigned character) override;

private:
    void MakeBackBuffer();
    void ReleaseCairo();
    void RedrawDirtyControls();
    void PromptWithList(IControl& control, int paramIndex, const IBounds& bounds);
    bool EntryJustFocused() const;

    IEditorDelegate& plugin_;
    std::unique_ptr<platform::WindowServices> services_;
    std::vector<std::unique_ptr<IControl>> controls_;
    EditorEventRouter router_{controls_};
    ValueEntry entry_;
    IGuiResize* guiResize_ = nullptr;
    std::unique_ptr<IGuiResize> pendingGuiResize_;
    std::vector<double> shownValues_;  // by parameter index
    platform::PixelBuffer backBuffer_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
    int width_;
    int height_;
    int frameRate_;
};
