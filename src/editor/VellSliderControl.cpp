/*
 * Draws one parameter row and turns pointer input into parameter values. The constructor sets
 * design-size rectangles for the name, track, value text and entry box, and ApplyScale rescales
 * them; every hit test and paint reads the scaled ones. A press either opens a value prompt over
 * the value text or starts a gesture and moves the value through PositionFromPointer, which each
 * drag step calls again. The event router ends the gesture on release. Paint draws the value the
 * graphics currently shows, not the control's own value.
 */
#include "editor/VellSliderControl.h"

#include "graphics/IEditorDelegate.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kHandleInset = 4;
constexpr int kTrackGap = 2;
constexpr int kLeastHandleWidth = 5;
constexpr int kLeastTrackHeight = 4;
constexpr double kEntryRightShrink = 0.98;
const IRgba kHoverColour{255, 0, 90, 128};
}  // namespace

// The value and entry boxes start as the same right-hand column, and the track fills what lies
// between the name and value columns, two pixels in from each.
VellSliderControl::VellSliderControl(IEditorDelegate& plugin, const IBounds& row, int paramIndex,
                                     const ITextStyle& style, int nameWidth, int valueWidth)
    : IControl(&plugin, row, paramIndex), valueWidth_(valueWidth), baseStyle_(style) {
    textStyle_ = style;
    textStyle_.alignment = kAlignLeft;
    hoverStyle_ = textStyle_;
    // The hover colour keeps the base style's alpha and takes kHoverColour's red, green and blue.
    hoverStyle_.colour = IRgba{style.colour.alpha, kHoverColour.red, kHoverColour.green,
                               kHoverColour.blue};
    promptingEnabled_ = true;
    nameBounds_.design = {row.left, row.top, row.left + nameWidth, row.bottom};
    valueBounds_.design = {row.right - valueWidth, row.top, row.right, row.bottom};
    entryBounds_.design = valueBounds_.design;
    trackBounds_.design = {row.left + nameWidth + kTrackGap, row.top,
                           row.right - valueWidth - kTrackGap, row.bottom};
    // With an invalid index the name stays empty.
    if (plugin.IsValidParameter(paramIndex)) nameText_ = plugin.Parameter(paramIndex).name;
    // Fills every scaled box, so hit tests work before the editor applies any scale.
    ApplyScale(1.0);
}

const IParameter& VellSliderControl::BoundParameter() const {
    return Plugin()->Parameter(ParamIndex());
}

void VellSliderControl::ApplyScale(double scale) {
    scale_ = scale;
    // Text size truncates: a base size of 11 at scale 1.5 gives 16.
    const int size = TruncateToInt(baseStyle_.size * scale);
    textStyle_.size = size;
    hoverStyle_.size = size;
    for (ScaledBounds* bounds : {&trackBounds_, &valueBounds_, &nameBounds_, &entryBounds_}) {
        bounds->scaled = bounds->design.Scaled(scale);
    }
    // The entry box ends short of the value box on the right: a design right edge of 600 at scale
    // 1 gives 588.
    entryBounds_.scaled.right = TruncateToInt(entryBounds_.design.right * (scale * kEntryRightShrink));
}

int VellSliderControl::HandleWidth() const {
    // Scale 1.9 gives 10, and scale 0.5 gives 0, so 5.
    return std::max(kLeastHandleWidth, 10 * TruncateToInt(scale_));
}

IBounds VellSliderControl::HandleBox() const {
    const IBounds& track = trackBounds_.scaled;
    const int width = HandleWidth();
    // The left edge travels over the track's width less the handle's, plus one: a track from 100
    // to 300 with a handle width of 10 and a value of 0.5 gives 191 * 0.5 truncated to 95, so x =
    // 195.
    const int x = TruncateToInt((track.right - track.left - width + 1) * Value()) + track.left;
    return {x, bounds_.top + kHandleInset, x + width, bounds_.bottom - kHandleInset};
}

bool VellSliderControl::Paint(IGraphics& graphics) {
    // Hover colours only the name and the handle; the value text always uses the plain style.
    graphics.RenderText(isHovered_ ? hoverStyle_ : textStyle_, nameText_, nameBounds_.scaled);

    const IBounds& track = trackBounds_.scaled;
    const int middle = TruncateToInt(float(track.top + track.bottom) * 0.5f);
    graphics.RenderLine(lineColour_, track.left, middle, track.right, middle, Opacity(), false);

    const IRgba handleColour = isHovered_ ? IRgba{hoverStyle_.colour.alpha, kHoverColour.red,
                                                  kHoverColour.green, kHoverColour.blue}
                                          : lineColour_;
    graphics.FillBounds(handleColour, HandleBox(), Opacity());

    if (Plugin()->IsValidParameter(ParamIndex())) {
        const IParameter& parameter = BoundParameter();
        // The text is the value the graphics displays, followed by a space and the parameter's
        // label for that value.
        const double shown = graphics.ShownValue(ParamIndex());
        char text[kParameterTextSize];
        parameter.FormatValue(shown, false, true, text);
        valueText_ = std::string(text) + " " + parameter.DisplayLabelOf(shown);
        graphics.RenderText(textStyle_, valueText_, valueBounds_.scaled);
    }
    return true;
}

// The right button acts like the left; the modifier keys play no part.
void VellSliderControl::MousePressed(int x, int y, const IMouseKeys& /*keys*/) {
    pressX_ = x;
    pressY_ = y;
    const IBounds& value = valueBounds_.scaled;
    // A press on the value text opens the prompt over the entry box and starts no gesture. With a
    // negative index, prompting off or no graphics, the press does nothing.
    if (!value.IsEmpty() && value.Contains(x, y)) {
        if (ParamIndex() >= 0 && promptingEnabled_ && Graphics()) {
            Graphics()->PromptForValue(this, ParamIndex(), entryBounds_.scaled);
            RequestRedraw();
        }
        return;
    }
    // Anywhere else a gesture begins here, and the event router's Release ends it.
    BeginGesture();
    PositionFromPointer(x, false);
}

void VellSliderControl::MouseReleased(int, int, const IMouseKeys&) {
    pressX_ = -1;
    pressY_ = -1;
}

void VellSliderControl::MouseDragged(int x, int, int, int, const IMouseKeys&) {
    PositionFromPointer(x, true);
}

// A press on the handle leaves the value where it is; anywhere else on the track the value
// jumps to the pointer. A drag also follows the pointer past the ends of the track, to the
// lowest or the highest value, however fast it left. The pointer's y plays no part, so a
// drag works above and below the row. The value goes to the plugin again even when unchanged.
void VellSliderControl::PositionFromPointer(int x, bool dragging) {
    const IBounds handle = HandleBox();
    // The press point is cleared after every call, so the handle test only counts for the call
    // made by the press itself; drag steps follow the pointer.
    const bool onHandle = !handle.IsAllZero() && handle.Contains(pressX_, pressY_);
    const IBounds& track = trackBounds_.scaled;
    const bool onTrack = x >= track.left && x < track.right;
    // A track shorter than four pixels takes no pointer input.
    if (!onHandle && !track.IsAllZero() && (onTrack || dragging) &&
        track.Height() >= kLeastTrackHeight) {
        // Two pixels at each end map to the limits: for a track from 100 to 300, x = 102 gives 0,
        // x = 200 gives 0.5 and x = 298 gives 1. The clamp holds drags beyond the ends at 0 or 1.
        const float position = float(x - track.left - kTrackGap) /
                               float(track.right - track.left - 2 * kTrackGap);
        SetValue(std::clamp(double(position), 0.0, 1.0));
    }
    pressX_ = -1;
    pressY_ = -1;
    MarkDirty(true);
}

void VellSliderControl::MouseDoubleClicked(int, int, const IMouseKeys&) {
    if (!Plugin()->IsValidParameter(ParamIndex())) return;
    const IParameter& parameter = BoundParameter();
    // This is one whole gesture: the parameter's default, brought into its range, goes to the
    // plugin as a value from the user.
    BeginGesture();
    TakeValueFromUser(parameter.NormalizedOf(parameter.DefaultInRange()));
    MarkDirty(true);
    EndGesture();
}

// The wheel works over the track and the value text, not over the name.
void VellSliderControl::WheelTurned(int x, int, const IMouseKeys& keys, int notches) {
    const IBounds& track = trackBounds_.scaled;
    // The wheel area runs from the track's left edge to the end of the value column at the current
    // scale.
    const int wheelRight = track.right + TruncateToInt(valueWidth_ * scale_);
    if (x < track.left || x >= wheelRight || track.Height() < kLeastTrackHeight) {
        return;
    }
    if (!Plugin()->IsValidParameter(ParamIndex())) return;
    const IParameter& parameter = BoundParameter();
    switch (parameter.kind) {
    case kKindBoolean:
        // A positive turn switches the value on, and any other turn switches it off.
        SetValue(notches > 0 ? 1.0 : 0.0);
        break;
    case kKindInteger:
    case kKindEnumerated:
    case kKindReal: {
        // Ctrl alone multiplies the step by five, and Ctrl with Shift halves it only while it
        // exceeds 1. With a step of 1 and 2 notches, Ctrl gives 10 and Ctrl with Shift gives 1.
        double increment = notches * parameter.step;
        if (keys.ctrl && !keys.shift) increment *= 5.0;
        if (keys.ctrl && keys.shift && increment > 1.0) increment /= 2.0;
        // Steps from the displayed value, or from the minimum when no graphics is attached.
        const double shown = Graphics() ? Graphics()->ShownValue(ParamIndex()) : parameter.min;
        SetValue(parameter.NormalizedOf(shown + increment));
        break;
    }
    case kKindNone:
        break;
    }
    MarkDirty(true);
}

// Hovering alone repaints nothing: the colour shows at the row's next repaint.
void VellSliderControl::MouseEntered(int, int, const IMouseKeys&) {
    isHovered_ = true;
    RequestRedraw();
}

void VellSliderControl::MouseLeft() {
    isHovered_ = false;
    RequestRedraw();
}
