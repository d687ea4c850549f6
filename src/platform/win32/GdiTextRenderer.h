#pragma once

#include "graphics/GraphicsTypes.h"

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

namespace platform::win32 {

// Measures and draws one-line texts with GDI. Fonts are made on first use and kept per face,
// size, weight/slant and orientation until the renderer goes. Editor thread.
class GdiTextRenderer {
public:
    GdiTextRenderer() = default;
    ~GdiTextRenderer();
    GdiTextRenderer(const GdiTextRenderer&) = delete;
    GdiTextRenderer& operator=(const GdiTextRenderer&) = delete;

    // Width and height of the text in the style's font; the height is the font's cell height.
    void Measure(HDC dc, const ITextStyle& style, const std::string& text, int& width,
                 int& height);
    // Draws the text in the style's colour with a transparent background: one line,
    // vertically centred in `bounds`, aligned by the style, not clipped.
    void Draw(HDC dc, const ITextStyle& style, const std::string& text, const IBounds& bounds);

private:
    using FontKey = std::tuple<std::string, int, int, int>;
    HFONT FontFor(const ITextStyle& style);

    std::map<FontKey, HFONT> fonts_;
};

}  // namespace platform::win32
