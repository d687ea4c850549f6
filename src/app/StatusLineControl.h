#pragma once

#include "app/StatusLine.h"
#include "graphics/IControl.h"

#include <cstdint>
#include <string>

// Draws the status line below the panel in the application's window: the text at the left,
// cut short with "..." where it does not fit, and the "out" and "in" lights at the right,
// beside the corner handle. It scales with the panel and repaints when the line changes.
class StatusLineControl : public IControl {
public:
    static constexpr int kHeight = 16;  // design pixels, at scale 1

    // `bounds`: the strip, in design pixels.
    StatusLineControl(const IBounds& bounds, const StatusLine& status);

    bool Paint(IGraphics& graphics) override;
    void ApplyScale(double scale) override { scale_ = scale; }
    bool IsDirty() const override;

private:
    // A rectangle given in design pixels from the strip's top-left corner, in window pixels.
    IBounds Area(int left, int top, int right, int bottom) const;
    ITextStyle Style(int size, TextAlignment alignment) const;
    void PaintLight(IGraphics& graphics, const char* label, int right, bool lit);
    static std::string Fitted(IGraphics& graphics, const ITextStyle& style, std::string text,
                              int width);

    const StatusLine& status_;
    double scale_ = 1.0;
    std::uint64_t paintedVersion_ = ~std::uint64_t(0);
};
