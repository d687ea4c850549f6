/*
 * Implements the base control's value handling. A value from the plugin only marks the control for
 * repainting, while a value from the user goes through MarkDirty, which clamps it, pushes it to
 * the plugin and hands the returned natural value to the graphics object's value texts. A negative
 * default means none was taken yet; the first plugin value becomes the default that a double click
 * restores. inGesture_ makes BeginGesture and EndGesture pair up, so the plugin sees each begin
 * once and its end once.
 */
#include "graphics/IControl.h"

#include "graphics/IEditorDelegate.h"
#include "graphics/IGraphics.h"

#include <algorithm>

namespace {
constexpr int kPromptWidth = 40;
constexpr int kPromptHeight = 16;
}  // namespace

IControl::IControl(IEditorDelegate* plugin, const IBounds& bounds, int paramIndex)
    : bounds_(bounds),
      mouseBounds_(bounds),
      designBounds_(bounds),
      designMouseBounds_(bounds),
      plugin_(plugin),
      paramIndex_(paramIndex) {}

void IControl::MousePressed(int /*x*/, int /*y*/, const IMouseKeys& keys) {
    if (!keys.right || paramIndex_ < 0 || !promptingEnabled_ || !graphics_ || !plugin_) return;
    if (!plugin_->IsValidParameter(paramIndex_)) return;
    IBounds prompt = bounds_;
    // A parameter without value texts is prompted in a 40 by 16 box centred on the control; bounds
    // 0,0,100,50 give centre 50,25 and a box 30,17,70,33.
    if (plugin_->Parameter(paramIndex_).valueTexts.empty()) {
        const int centreX = (bounds_.left + bounds_.right) / 2;
        const int centreY = (bounds_.top + bounds_.bottom) / 2;
        prompt = {centreX - kPromptWidth / 2, centreY - kPromptHeight / 2,
                  centreX + kPromptWidth / 2, centreY + kPromptHeight / 2};
    }
    graphics_->PromptForValue(this, paramIndex_, prompt);
}

void IControl::MouseDoubleClicked(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    if (defaultValue_ < 0.0) return;
    value_ = defaultValue_;
    MarkDirty(true);
}

void IControl::TakeValueFromPlugin(double normalized) {
    // The first plugin value only seeds the value and the default, without marking the control
    // dirty or requesting a redraw.
    if (defaultValue_ < 0.0) {
        value_ = defaultValue_ = normalized;
        return;
    }
    if (normalized == value_) return;
    value_ = normalized;
    MarkDirty(false);
    redrawRequested_ = true;
}

void IControl::TakeValueFromUser(double normalized) {
    if (normalized == value_) return;
    value_ = normalized;
    MarkDirty(true);
    redrawRequested_ = true;
}

bool IControl::HitTest(int x, int y) const {
    // A mouse rectangle left at all zeros makes the control ignore the pointer entirely.
    return !mouseBounds_.IsAllZero() && mouseBounds_.Contains(x, y);
}

void IControl::MarkDirty(bool push) {
    value_ = std::clamp(value_, 0.0, 1.0);
    dirty_ = true;
    if (!push || paramIndex_ < 0 || !plugin_) return;
    const double shown = plugin_->SetParameterFromEditor(paramIndex_, value_);
    if (graphics_ && plugin_->IsValidParameter(paramIndex_)) graphics_->ShowValue(paramIndex_, shown);
}

void IControl::BeginGesture() {
    if (inGesture_ || paramIndex_ < 0 || !plugin_) return;
    inGesture_ = true;
    plugin_->BeginParameterGesture(paramIndex_);
}

void IControl::EndGesture() {
    if (!inGesture_) return;
    inGesture_ = false;
    plugin_->EndParameterGesture(paramIndex_);
}

void IControl::Place(const IBounds& design, const IBounds& designMouse, double scale) {
    designBounds_ = design;
    designMouseBounds_ = designMouse;
    bounds_ = design.Scaled(scale);
    mouseBounds_ = designMouse.Scaled(scale);
}
