/*
 * Measures and draws one line of text with cairo, using faces that LoadedFonts loads once per
 * process from a font folder (an environment variable overrides the built-in default), or cairo's
 * toy serif face when FreeType or the file fails. Each face is measured once at size 1000 to find
 * the scale at which ascent plus descent equals one pixel, so SelectFont sets the cairo size to
 * style.size times that scale. Measure uses a scratch context per thread, while Draw works in the
 * caller's context and saves and restores it. Both pass text through Drawable first, so invalid
 * UTF-8 never reaches cairo.
 */
#include "platform/posix/CairoText.h"

#include "graphics/ValidUtf8.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <mutex>

#ifndef MORVANE_FONT_DIR
#define MORVANE_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace platform {

namespace {

// A loaded face and the size at which its ascent plus descent is one pixel.
struct FontFace {
    cairo_font_face_t* face = nullptr;
    // Cairo font size per pixel of cell height; the default 1.0 stays when the measured cell is
    // zero. Example: if ascent 900 plus descent 250 at size 1000 gives a cell of 1150, this is
    // about 0.87, and a 20-pixel style asks cairo for about 17.4.
    double emPerCellPixel = 1.0;
    double ascentPerCellPixel = 0.8;
    // True only when FreeType opened the file; StandInFontLoaded reads it.
    bool fromFile = false;
};

struct Fonts {
    FontFace regular;
    FontFace bold;
};

std::string FontDirectory() {
    // An empty variable counts as unset, so the built-in folder is used.
    const char* configured = std::getenv("MORVANE_FONT_DIR");
    return configured && *configured ? configured : MORVANE_FONT_DIR;
}

// The caller owns the returned options and must destroy them. Only kQualityNotAntialiased turns
// antialiasing off; every other quality gets grayscale.
cairo_font_options_t* TextOptions(int quality) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(
        options, quality == kQualityNotAntialiased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    return options;
}

// Measures at size 1000 on a 1x1 scratch surface, so the ratios keep more precision than they
// would at pixel sizes.
void MeasureCell(FontFace& font) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cairo = cairo_create(scratch);
    cairo_set_font_face(cairo, font.face);
    cairo_set_font_size(cairo, 1000.0);
    cairo_font_extents_t extents;
    cairo_font_extents(cairo, &extents);
    const double cell = extents.ascent + extents.descent;
    if (cell > 0.0) {
        font.emPerCellPixel = 1000.0 / cell;
        font.ascentPerCellPixel = extents.ascent / cell;
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(scratch);
}

// Faces live as long as the process; FreeType and cairo keep them alive together.
FontFace LoadFace(FT_Library library, const char* fileName, cairo_font_weight_t fallbackWeight) {
    FontFace font;
    FT_Face ftFace = nullptr;
    const std::string path = FontDirectory() + "/" + fileName;
    // A null library (FreeType failed to start) or a file that cannot be opened falls back to the
    // toy serif face of the requested weight.
    if (library && FT_New_Face(library, path.c_str(), 0, &ftFace) == 0) {
        font.face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        font.fromFile = true;
    } else {
        font.face = cairo_toy_font_face_create("serif", CAIRO_FONT_SLANT_NORMAL, fallbackWeight);
    }
    MeasureCell(font);
    return font;
}

const Fonts& LoadedFonts() {
    static Fonts fonts;
    static std::once_flag once;
    // call_once loads the fonts exactly once, even when the first Measure and Draw run on
    // different threads at the same time; later calls only return the same Fonts.
    std::call_once(once, [] {
        FT_Library library = nullptr;
        // A failed init leaves the library null, so both LoadFace calls below fall back.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        fonts.regular = LoadFace(library, "DejaVuSerif.ttf", CAIRO_FONT_WEIGHT_NORMAL);
        fonts.bold = LoadFace(library, "DejaVuSerif-Bold.ttf", CAIRO_FONT_WEIGHT_BOLD);
    });
    return fonts;
}

const FontFace& FaceFor(const ITextStyle& style) {
    const Fonts& fonts = LoadedFonts();
    // Every weight other than kTextBold uses the regular face.
    return style.weight == kTextBold ? fonts.bold : fonts.regular;
}

void SelectFont(cairo_t* cairo, const ITextStyle& style) {
    const FontFace& font = FaceFor(style);
    cairo_set_font_face(cairo, font.face);
    cairo_set_font_size(cairo, style.size * font.emPerCellPixel);
    cairo_font_options_t* options = TextOptions(style.quality);
    cairo_set_font_options(cairo, options);
    cairo_font_options_destroy(options);
}

// cairo refuses a text that is not UTF-8 and leaves its context in an error state, in which
// it draws and measures nothing more. `repaired` holds the text shown when it is not.
const std::string& Drawable(const std::string& text, std::string& repaired) {
    // Valid text is returned without a copy; otherwise the result refers to `repaired`, so it
    // lives only as long as the caller's string.
    if (IsValidUtf8(text)) return text;
    repaired = WithReplacementCharacters(text);
    return repaired;
}

int AdvanceWidth(cairo_t* cairo, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, text.c_str(), &extents);
    // The advance, rounded to the nearest pixel, includes the spacing after the last glyph.
    return int(std::lround(extents.x_advance));
}

}  // namespace

bool CairoText::StandInFontLoaded() {
    return LoadedFonts().regular.fromFile && LoadedFonts().bold.fromFile;
}

// Measuring needs no pixels: one scratch context per thread serves every measurement.
void CairoText::Measure(const ITextStyle& style, const std::string& text, int& width,
                        int& height) {
    // Height is always the style's size, even for empty text; width stays 0 for empty text or a
    // size of zero or less.
    height = style.size;
    width = 0;
    if (text.empty() || style.size <= 0) return;
    struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cairo = cairo_create(surface);
        ~Scratch() {
            cairo_destroy(cairo);
            cairo_surface_destroy(surface);
        }
    };
    // Each thread gets its own context, made on first use and destroyed at thread exit, so no
    // cairo context is shared between threads.
    thread_local Scratch scratch;
    SelectFont(scratch.cairo, style);
    std::string repaired;
    width = AdvanceWidth(scratch.cairo, Drawable(text, repaired));
}

void CairoText::Draw(cairo_t* cairo, const ITextStyle& style, const std::string& text,
                     const IBounds& bounds) {
    // A null context, an empty text or a non-positive size draws nothing.
    if (!cairo || text.empty() || style.size <= 0) return;
    std::string repaired;
    const std::string& shown = Drawable(text, repaired);
    cairo_save(cairo);
    SelectFont(cairo, style);
    const int width = AdvanceWidth(cairo, shown);
    int x = bounds.left;
    // Right: bounds.right 100 and width 30 give x 70. Centre: left 0, bounds width 100 and text 30
    // give x 35. Any other alignment starts at bounds.left.
    if (style.alignment == kAlignRight) x = bounds.right - width;
    if (style.alignment == kAlignCentre) x = bounds.left + (bounds.Width() - width) / 2;
    // Integer centring of the s-pixel cell: bounds height 30 and size 20 put the top 5 pixels
    // down.
    const int top = bounds.top + (bounds.Height() - style.size) / 2;
    // The baseline sits the ascent's share of the cell below the top, e.g. 0.8 of 20 pixels is 16.
    const double baseline = top + style.size * FaceFor(style).ascentPerCellPixel;
    const IRgba& colour = style.colour;
    cairo_set_source_rgba(cairo, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                          colour.alpha / 255.0);
    cairo_move_to(cairo, x, std::round(baseline));
    // The rotation comes after move_to, so the text turns about its starting point on the
    // baseline; the negated angle turns positive orientations counter-clockwise on screen, since
    // cairo's y axis points down.
    if (style.orientation != 0) cairo_rotate(cairo, -style.orientation * M_PI / 180.0);
    cairo_show_text(cairo, shown.c_str());
    cairo_restore(cairo);
}

}  // namespace platform
