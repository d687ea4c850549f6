#pragma once

#include "graphics/GraphicsTypes.h"

#include <memory>
#include <vector>

class IControl;

// Decides which control a pointer or key event goes to: the captured control, the control
// under the pointer (searched from the top of the list), or the hovered control. Also keeps
// the last pointer position for drag deltas. Editor thread.
class EditorEventRouter {
public:
    using ControlList = std::vector<std::unique_ptr<IControl>>;

    explicit EditorEventRouter(ControlList& controls) : controls_(controls) {}

    // The topmost control that is shown, not greyed out and hit at (x, y); -1 when none.
    int FindTarget(int x, int y) const;

    void Press(int x, int y, const IMouseKeys& keys);
    void Release(int x, int y, const IMouseKeys& keys);
    void Drag(int x, int y, const IMouseKeys& keys);
    void DoubleClick(int x, int y, const IMouseKeys& keys);
    // `delta` in wheel units; whole notches of 120 reach the control, toward zero.
    void Wheel(int x, int y, const IMouseKeys& keys, int delta);
    // The pointer moves with no button held. False when mouse-over tracking is off.
    bool MouseOver(int x, int y, const IMouseKeys& keys);
    void PointerLeftWindow();
    // Maps a virtual key to the controls' key code and offers it; false when not taken.
    bool Key(int x, int y, int virtualKey);
    // Forgets the captured control, ending its gesture, and the last position (a popup menu
    // takes over, the capture was lost, the window closes).
    void ReleaseCapture();

    // The controls' code of a virtual key, or -1 for a key they never see.
    static int TranslateVirtualKey(int virtualKey);

    void SetMouseOverTracking(bool on) { mouseOverTracking_ = on; }

private:
    IControl* At(int index) const;

    ControlList& controls_;
    int captured_ = -1;
    int hovered_ = -1;
    int lastX_ = -1;
    int lastY_ = -1;
    bool mouseOverTracking_ = false;
};
