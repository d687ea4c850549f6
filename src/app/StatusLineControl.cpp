/*
 * Paints the strip below the panel from a StatusLine it only reads: the fitted text on the left
 * and an "out" and an "in" light on the right. Positions are in design pixels relative to the
 * strip and are scaled when painted. The control counts as dirty whenever the status version
 * differs from the one last painted.
 */
#include "app/StatusLineControl.h"

#include "core/IParameter.h"
#include "graphics/IGraphics.h"

#include <cstring>

namespace {

const IRgba kBackground{255, 236, 236, 236};
const IRgba kRule{255, 170, 170, 170};
const IRgba kLightOff{255, 200, 200, 200};
const IRgba kLightOn{255, 40, 200, 40};
const IRgba kLightRim{255, 90, 90, 90};
constexpr int kTextSize = 11;
constexpr int kLabelSize = 10;
constexpr int kTextLeft = 4;
constexpr int kTextRight = 316;
constexpr int kLightSide = 8;
// The lights' right edges; the corner handle takes the last 16 pixels.
constexpr int kOutputLightRight = 350;
constexpr int kInputLightRight = 380;
constexpr const char* kEllipsis = "...";

// Removes one whole UTF-8 character: continuation bytes are popped until a lead or ASCII byte has
// gone too, so the text is never cut in the middle of a character.
void DropLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) return;  // not a UTF-8 continuation byte
    }
}

}  // namespace

StatusLineControl::StatusLineControl(const IBounds& bounds, const StatusLine& status)
    : IControl(nullptr, bounds), status_(status) {}

// Also dirty when the StatusLine has changed since the last paint, so Update's changes are
// repainted without anyone marking the control.
bool StatusLineControl::IsDirty() const {
    return IControl::IsDirty() || status_.Version() != paintedVersion_;
}

// Offsets count from the strip's design origin and come back in scaled pixels. For example, at
// scale 2, left 4 on a strip at 0 becomes 8.
IBounds StatusLineControl::Area(int left, int top, int right, int bottom) const {
    const IBounds& strip = DesignBounds();
    return IBounds{strip.left + left, strip.top + top, strip.left + right, strip.top + bottom}
        .Scaled(scale_);
}

// The font size follows the scale and is truncated, so 11 at scale 1.5 gives 16.
ITextStyle StatusLineControl::Style(int size, TextAlignment alignment) const {
    ITextStyle style;
    std::strcpy(style.fontFace, "Georgia");
    style.size = TruncateToInt(size * scale_);
    style.alignment = alignment;
    return style;
}

// Characters are dropped from the end until the text plus the ellipsis fits; when nothing fits,
// the ellipsis alone is returned.
std::string StatusLineControl::Fitted(IGraphics& graphics, const ITextStyle& style,
                                      std::string text, int width) {
    const auto fits = [&](const std::string& candidate) {
        IBounds box{0, 0, 0, 0};
        graphics.MeasureText(style, candidate, box);
        return box.Width() <= width;
    };
    if (fits(text)) return text;
    while (!text.empty() && !fits(text + kEllipsis)) DropLastCharacter(text);
    return text + kEllipsis;
}

void StatusLineControl::PaintLight(IGraphics& graphics, const char* label, int right, bool lit) {
    // Centres the light vertically in the strip.
    const int top = (kHeight - kLightSide) / 2;
    const IBounds light = Area(right - kLightSide, top, right, top + kLightSide);
    graphics.FillBounds(kLightRim, light, 1.0);
    // One pixel in on each side, which leaves a rim-coloured border.
    const IBounds inside{light.left + 1, light.top + 1, light.right - 1, light.bottom - 1};
    graphics.FillBounds(lit ? kLightOn : kLightOff, inside, 1.0);
    // The label is right-aligned in a 21-pixel box that ends 3 design pixels left of the light.
    graphics.RenderText(Style(kLabelSize, kAlignRight), label,
                        Area(right - kLightSide - 24, 0, right - kLightSide - 3, kHeight));
}

bool StatusLineControl::Paint(IGraphics& graphics) {
    // The version is recorded as the paint starts, so IsDirty goes false once this paint has run.
    paintedVersion_ = status_.Version();
    const IBounds strip = Bounds();
    graphics.FillBounds(kBackground, strip, 1.0);
    graphics.RenderLine(kRule, strip.left, strip.top, strip.right, strip.top, 1.0, false);
    const IBounds textArea = Area(kTextLeft, 0, kTextRight, kHeight);
    const ITextStyle textStyle = Style(kTextSize, kAlignLeft);
    graphics.RenderText(textStyle, Fitted(graphics, textStyle, status_.Text(), textArea.Width()),
                        textArea);
    PaintLight(graphics, "out", kOutputLightRight, status_.OutputLit());
    PaintLight(graphics, "in", kInputLightRight, status_.InputLit());
    return true;
}
