#pragma once

#include "graphics/GraphicsTypes.h"

#include <string>

typedef struct _cairo cairo_t;

namespace platform {

// Text measured and drawn with cairo in the project's stand-in for "Georgia": DejaVu Serif,
// loaded from its font file (MORVANE_FONT_DIR, or the folder Debian's fonts-dejavu-core
// installs it in), so that the result does not depend on the fonts a machine happens to
// have. Every face maps to it. A text of size s is s pixels high: the font is scaled so that
// its ascent and descent together take s pixels, as a Windows font of cell height s does.
class CairoText {
public:
    static void Measure(const ITextStyle& style, const std::string& text, int& width,
                        int& height);
    // One line through the context, vertically centred in `bounds` and aligned by the style.
    // The context's state is left as it was.
    static void Draw(cairo_t* cairo, const ITextStyle& style, const std::string& text,
                     const IBounds& bounds);
    // True when the stand-in font was loaded from its file.
    static bool StandInFontLoaded();
};

}  // namespace platform
