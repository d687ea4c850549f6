/*
 * Draws a "Main Menu" text label that switches between a plain and a highlighted style as the
 * pointer enters and leaves, and runs MenuAction when pressed. Scaling rebuilds both styles from
 * unscaled copies, so repeated scale changes never compound. Painting measures the label again
 * each time to set the button's bounds.
 */
#include "editor/IBasicPopupMenu.h"

#include "graphics/IGraphics.h"

#include <cstring>

namespace {

constexpr IBounds kButtonBounds{3, 0, 93, 20};
constexpr int kButtonHeight = 20;
constexpr int kLabelSize = 16;

ITextStyle LabelStyle(const IRgba& colour) {
    ITextStyle style;
    std::strcpy(style.fontFace, "Georgia");
    style.size = kLabelSize;
    style.colour = colour;
    style.weight = kTextBold;
    style.alignment = kAlignLeft;
    style.orientation = 0;
    style.quality = kQualityClearType;
    style.entryBackground = IRgba{255, 255, 255, 255};
    style.entryText = IRgba{255, 0, 0, 0};
    return style;
}

}  // namespace

// The base copies are initialised from members declared before them, so they hold the unscaled
// 16-point styles.
IBasicPopupMenu::IBasicPopupMenu(IEditorDelegate& plugin)
    : IControl(&plugin, kButtonBounds),
      normalStyle_(LabelStyle(IRgba{255, 0, 0, 0})),
      hoverStyle_(LabelStyle(IRgba{255, 0, 90, 128})),
      baseHoverStyle_(hoverStyle_),
      baseNormalStyle_(normalStyle_) {}

void IBasicPopupMenu::ApplyScale(double scale) {
    scale_ = scale;
    normalStyle_ = baseNormalStyle_;
    hoverStyle_ = baseHoverStyle_;
    // The size truncates: scale 1.5 gives 24 points, and scale 0.7 gives 11 (16 × 0.7 = 11.2).
    normalStyle_.size = hoverStyle_.size = TruncateToInt(kLabelSize * scale);
}

// The button's rectangle follows the label: it starts at the scaled label offset and ends
// where the measured label ends. The mouse rectangle stays as it is.
bool IBasicPopupMenu::Paint(IGraphics& graphics) {
    if (labelText_.empty()) return true;
    const ITextStyle& style = isHovered_ ? hoverStyle_ : normalStyle_;
    graphics.MeasureText(style, labelText_, labelSize_);
    const int left = TruncateToInt(labelOffsetX_ * scale_);
    bounds_ = {left, TruncateToInt(labelOffsetY_ * scale_), left + labelSize_.Width(),
               TruncateToInt((labelOffsetY_ + kButtonHeight) * scale_)};
    return graphics.RenderText(style, labelText_, bounds_);
}

void IBasicPopupMenu::MousePressed(int x, int y, const IMouseKeys& keys) {
    // Hover is cleared before MenuAction, which returns only after the popup and its command end,
    // so the label repaints in its normal style.
    isHovered_ = false;
    MenuAction(x, y, keys);
    RequestRedraw();
    MarkDirty(true);
}

void IBasicPopupMenu::MouseEntered(int, int, const IMouseKeys&) {
    isHovered_ = true;
    RequestRedraw();
    MarkDirty(true);
}

void IBasicPopupMenu::MouseLeft() {
    isHovered_ = false;
    MarkDirty(true);
}
