/*
 * Routes editor input to the controls of the shared list, kept by index. A press captures the
 * topmost hit control. While it is captured, releases, drags, wheel turns, key presses and
 * hovering go to that control; otherwise each event hit-tests again. The gesture that a press
 * begins ends either on release or in ReleaseCapture, which a new press or a double click also
 * calls.
 */
#include "graphics/EditorEventRouter.h"

#include "graphics/IControl.h"

namespace {
// Wheel deltas divide toward zero: 240 gives 2 notches, and 60 still reaches the control, as 0.
constexpr int kWheelDeltaPerNotch = 120;
}

IControl* EditorEventRouter::At(int index) const {
    if (index < 0 || index >= int(controls_.size())) return nullptr;
    return controls_[std::size_t(index)].get();
}

int EditorEventRouter::FindTarget(int x, int y) const {
    // Searching from the end makes the last control in the list win where controls overlap.
    for (int i = int(controls_.size()) - 1; i >= 0; --i) {
        const IControl& control = *controls_[std::size_t(i)];
        if (!control.IsHidden() && !control.IsGreyedOut() && control.HitTest(x, y)) return i;
    }
    return -1;
}

// A press ends what an earlier press left captured, whose release never came.
void EditorEventRouter::Press(int x, int y, const IMouseKeys& keys) {
    ReleaseCapture();
    const int target = FindTarget(x, y);
    if (target < 0) return;
    captured_ = target;
    lastX_ = x;
    // The press point is the origin of the first drag delta.
    lastY_ = y;
    At(target)->MousePressed(x, y, keys);
}

void EditorEventRouter::Release(int x, int y, const IMouseKeys& keys) {
    const int target = captured_ >= 0 ? captured_ : FindTarget(x, y);
    captured_ = -1;
    lastX_ = -1;
    if (IControl* control = At(target)) {
        control->MouseReleased(x, y, keys);
        // The release is delivered before the gesture ends.
        control->EndGesture();
    }
}

void EditorEventRouter::Drag(int x, int y, const IMouseKeys& keys) {
    IControl* control = At(captured_);
    // Moves with no control captured, or to the same point as before, are dropped.
    if (!control || (x == lastX_ && y == lastY_)) return;
    const int dx = x - lastX_;
    const int dy = y - lastY_;
    lastX_ = x;
    lastY_ = y;
    control->MouseDragged(x, y, dx, dy, keys);
}

void EditorEventRouter::DoubleClick(int x, int y, const IMouseKeys& keys) {
    // A double click first ends any captured gesture, then goes to whatever control is under the
    // pointer.
    ReleaseCapture();
    if (IControl* control = At(FindTarget(x, y))) control->MouseDoubleClicked(x, y, keys);
}

void EditorEventRouter::Wheel(int x, int y, const IMouseKeys& keys, int delta) {
    const int target = captured_ >= 0 ? captured_ : FindTarget(x, y);
    if (IControl* control = At(target)) control->WheelTurned(x, y, keys, delta / kWheelDeltaPerNotch);
}

bool EditorEventRouter::MouseOver(int x, int y, const IMouseKeys& keys) {
    if (!mouseOverTracking_) return false;
    const int target = captured_ >= 0 ? captured_ : FindTarget(x, y);
    // The target gets MouseEntered on every move, not only on entering. The previous control is
    // told it was left afterwards, and only when the target changed.
    if (IControl* control = At(target)) control->MouseEntered(x, y, keys);
    if (hovered_ != target) {
        if (IControl* previous = At(hovered_)) previous->MouseLeft();
    }
    hovered_ = target;
    return true;
}

void EditorEventRouter::PointerLeftWindow() {
    // Every control is told, whether it was hovered or not.
    for (auto& control : controls_) control->MouseLeft();
    hovered_ = -1;
}

bool EditorEventRouter::Key(int x, int y, int virtualKey) {
    const int key = TranslateVirtualKey(virtualKey);
    // Keys with no code are refused before any control is asked.
    if (key < 0) return false;
    const int target = captured_ >= 0 ? captured_ : FindTarget(x, y);
    IControl* control = At(target);
    return control && control->KeyPressed(x, y, key);
}

void EditorEventRouter::ReleaseCapture() {
    if (IControl* control = At(captured_)) control->EndGesture();
    captured_ = -1;
    lastX_ = -1;
    lastY_ = -1;
}

int EditorEventRouter::TranslateVirtualKey(int virtualKey) {
    constexpr int kSpace = 0x20;
    constexpr int kLeft = 0x25;
    constexpr int kUp = 0x26;
    constexpr int kRight = 0x27;
    constexpr int kDown = 0x28;
    switch (virtualKey) {
    case kSpace: return 0;
    case kUp: return 1;
    case kDown: return 2;
    case kLeft: return 3;
    case kRight: return 4;
    default: break;
    }
    // Digits map to 5 through 14 and letters to 15 through 40, with lower case on the same codes
    // as capitals: 'C' and 'c' both give 17.
    if (virtualKey >= '0' && virtualKey <= '9') return 5 + virtualKey - '0';
    if (virtualKey >= 'A' && virtualKey <= 'Z') return 15 + virtualKey - 'A';
    if (virtualKey >= 0x61 && virtualKey <= 0x7A) return 15 + virtualKey - 0x61;
    return -1;
}
