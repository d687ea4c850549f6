#pragma once

#include "graphics/IControl.h"
#include "graphics/IniSettingsFile.h"

#include <string>
#include <vector>

class IGraphics;

// The editor's scale factor and the corner handle that changes it. The factor is shared by
// every instance of one user through the settings file GuiScale.ini; dragging the handle
// scales the editor between the minimum and maximum scale, a double click resets it to 1.
// The seven layout values a state chunk carries live in the plugin (see IEditorDelegate::EditorLayoutValues).
class IGuiResize : public IControl {
public:
    // Reads the stored scale (writing 1 when none is stored) from the settings file at
    // `settingsPath`. Construction thread.
    IGuiResize(IEditorDelegate& plugin, IGraphics& graphics, std::string settingsPath);

    // The settings file's path for a maker and plugin name under the user's local
    // application-data folder; both folders are made on the way. Empty without such a folder.
    static std::string SettingsPathFor(const std::string& makerName,
                                       const std::string& pluginName);

    // Set by the controller right after construction; the scale is brought into the range.
    void SetScaleRange(double minimum, double maximum);
    void SetDraggingScales(bool on) { draggingScales_ = on; }

    // Inside AttachEditor, once the handles are in the control list: records every control's
    // design rectangles and lets each control apply the scale.
    void AttachToEditor();
    // Host's user-interface thread, each time the editor window has opened and before it is
    // served: applies the stored scale.
    void ApplyStoredScale();

    double Scale() const { return scale_; }
    // The scale the window is drawn at: the user's times the host's.
    double ShownScale() const { return scale_ * hostScale_; }
    // Before the window opens: the factor of the host's own display scaling (CLAP's
    // set_scale), by which the window is larger than the user's scale makes it. Only the
    // user's scale is stored. 1 where the host gives none.
    void SetHostScale(double scale) { hostScale_ = scale; }
    // The window's size when it opens next: the stored scale (or the current one) times the
    // host's, as ApplyStoredScale makes it.
    void OpeningSize(int& width, int& height);

    double ReadGuiScale();
    void WriteGuiScale(double scale);

    void MousePressed(int x, int y, const IMouseKeys& keys) override;
    void MouseReleased(int x, int y, const IMouseKeys& keys) override;
    void MouseDragged(int x, int y, int dx, int dy, const IMouseKeys& keys) override;
    void MouseDoubleClicked(int x, int y, const IMouseKeys& keys) override;
    void MouseEntered(int x, int y, const IMouseKeys& keys) override;
    void MouseLeft() override;
    bool Paint(IGraphics& graphics) override;
    // Its area is repainted whenever a redraw covers it; it never asks for one itself.
    bool IsDirty() const override { return false; }

private:
    struct View {
        double designWidth;
        double designHeight;
        double minWidth;
        double maxWidth;
        double minHeight;
        double maxHeight;
    };
    struct RecordedBounds {
        IBounds design;
        IBounds designMouse;
    };

    void ApplyNewScale(double scale);
    void WriteLayoutValues();
    void TakeOverLayoutValues();
    void RescaleControls(double scale, int width, int height);
    void MakeHandleSquare(int windowWidth, int windowHeight);
    bool IsUsableOpenScale(double scale) const;

    IGraphics& graphics_;
    IniSettingsFile settings_;
    std::vector<View> views_;
    std::vector<RecordedBounds> layout_;
    double scale_ = 1.0;
    double hostScale_ = 1.0;
    double minScale_ = 0.0;
    double maxScale_ = 1000000000.0;
    double designWidth_;
    double designHeight_;
    int viewIndex_ = 0;
    int windowWidth_;
    int windowHeight_;
    bool draggingScales_ = false;
    bool firstOpenDone_ = false;
};

// A resize handle along the bottom edge (VerticalResizing) or the right edge
// (HorisontalResizing). This editor creates both with no thickness and hides them at once:
// they are in the control list but never hit, drawn or rescaled.
class IGuiResizeEdge : public IControl {
public:
    IGuiResizeEdge(IEditorDelegate* plugin, const IBounds& bounds) : IControl(plugin, bounds) {}
    bool Paint(IGraphics& /*graphics*/) override { return false; }
};
