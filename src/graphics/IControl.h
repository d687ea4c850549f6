#pragma once

#include "graphics/GraphicsTypes.h"

class IEditorDelegate;
class IGraphics;

// The base of every editor control: its rectangles, the parameter it is bound to, its
// normalized value and the dirty flags the redraw cycle reads. Events arrive from the
// graphics object on the editor thread; coordinates are window pixels.
class IControl {
public:
    IControl(IEditorDelegate* plugin, const IBounds& bounds, int paramIndex = -1);
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    virtual void MousePressed(int x, int y, const IMouseKeys& keys);
    virtual void MouseReleased(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {}
    virtual void MouseDragged(int /*x*/, int /*y*/, int /*dx*/, int /*dy*/,
                              const IMouseKeys& /*keys*/) {}
    virtual void MouseDoubleClicked(int x, int y, const IMouseKeys& keys);
    virtual void WheelTurned(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/, int /*notches*/) {}
    virtual bool KeyPressed(int /*x*/, int /*y*/, int /*key*/) { return false; }
    virtual void MouseEntered(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {}
    virtual void MouseLeft() {}
    // Draws the control into the back buffer; true when something was drawn.
    virtual bool Paint(IGraphics& graphics) = 0;
    virtual void ApplyScale(double /*scale*/) {}
    // Editor thread (and the construction thread): the plugin's value for the bound
    // parameter, from the mailbox.
    virtual void TakeValueFromPlugin(double normalized);
    // Editor thread: a value the user picked or typed.
    virtual void TakeValueFromUser(double normalized);
    virtual void Hide(bool hidden) { hidden_ = hidden; }
    virtual void GreyOut(bool greyed) { greyed_ = greyed; }
    virtual bool HitTest(int x, int y) const;
    // Clamps the value to 0..1 and marks the control for repainting; with `push`, hands the
    // value to the plugin as the user's change.
    virtual void MarkDirty(bool push);
    virtual void MarkClean() { dirty_ = false; }
    // Editor thread: ends the gesture this control began, if one is open (the pointer was
    // released, the capture lost or the window closed).
    void EndGesture();
    virtual bool IsDirty() const { return dirty_; }

    // Called by the graphics object when it takes the control into its list.
    void AttachTo(IGraphics& graphics) { graphics_ = &graphics; }
    // The dirty flag becomes the redraw request, which is then cleared: a control that asked
    // for a redraw is painted on one more cycle.
    void TakeRedrawRequest() {
        dirty_ = redrawRequested_;
        redrawRequested_ = false;
    }
    void RequestRedraw() { redrawRequested_ = true; }

    const IBounds& Bounds() const { return bounds_; }
    const IBounds& MouseBounds() const { return mouseBounds_; }
    const IBounds& DesignBounds() const { return designBounds_; }
    const IBounds& DesignMouseBounds() const { return designMouseBounds_; }
    // The scaling layer places the control: window and design rectangles together.
    void Place(const IBounds& design, const IBounds& designMouse, double scale);
    void SetWindowBounds(const IBounds& bounds, const IBounds& mouseBounds) {
        bounds_ = bounds;
        mouseBounds_ = mouseBounds;
    }

    int ParamIndex() const { return paramIndex_; }
    double Value() const { return value_; }
    void SetValue(double normalized) { value_ = normalized; }
    bool IsHidden() const { return hidden_; }
    bool IsGreyedOut() const { return greyed_; }
    double Opacity() const { return greyed_ ? 0.25 : 1.0; }
    bool PromptingEnabled() const { return promptingEnabled_; }
    const ITextStyle& TextStyle() const { return textStyle_; }
    int EntryLengthLimit() const { return entryLengthLimit_; }

protected:
    // Editor thread: the values this control pushes until EndGesture are one continuous
    // change of its parameter for the host.
    void BeginGesture();
    IGraphics* Graphics() const { return graphics_; }
    IEditorDelegate* Plugin() const { return plugin_; }

    IBounds bounds_;
    IBounds mouseBounds_;
    IBounds designBounds_;
    IBounds designMouseBounds_;
    ITextStyle textStyle_;
    bool promptingEnabled_ = false;
    int entryLengthLimit_ = 7;

private:
    IEditorDelegate* plugin_;
    IGraphics* graphics_ = nullptr;
    int paramIndex_;
    double value_ = 0.0;
    double defaultValue_ = -1.0;
    bool dirty_ = false;
    bool redrawRequested_ = false;
    bool hidden_ = false;
    bool greyed_ = false;
    bool inGesture_ = false;
};
