// Text that is not UTF-8 (a Latin-1 port or file name) as the Linux editor draws it.
#include "platform/posix/CairoText.h"
#include "graphics/ValidUtf8.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;

namespace {

constexpr const char* kLatin1Name = "caf\xe9 synth";

// Dark pixels drawn by one text on a white 400 x 40 surface.
int InkOf(const std::string& text) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 40);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    ITextStyle style;
    style.size = 15;
    style.alignment = kAlignLeft;
    CairoText::Draw(cairo, style, text, {4, 0, 400, 40});
    // The context still works after the text: a black square in the corner.
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_rectangle(cairo, 390, 30, 10, 10);
    cairo_fill(cairo);
    cairo_surface_flush(surface);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    int ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 380; ++x) ink += (pixels[y * stride + x] & 0xFF) < 128;
    }
    const bool squareDrawn = (pixels[35 * stride + 395] & 0xFFFFFF) == 0;
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return squareDrawn ? ink : -1;
}

int WidthOf(const std::string& text) {
    ITextStyle style;
    style.size = 15;
    int width = 0;
    int height = 0;
    CairoText::Measure(style, text, width, height);
    return width;
}

}  // namespace

TEST(Utf8Replacement, EachInvalidByteBecomesUFFFD) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* text;
        std::string shown;
    } cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
        {kLatin1Name, "caf" + fffd + " synth"},
        {"\x80x\xBF", fffd + "x" + fffd},                      // stray continuation bytes
        {"a\xE2\x82", "a" + fffd + fffd},                       // a sequence cut at the end
        {"\xC0\xAF\xE0\x80\xAF", fffd + fffd + fffd + fffd + fffd},  // overlong forms
        {"\xED\xA0\x80", fffd + fffd + fffd},                  // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},       // past U+10FFFF
        {"\xFF\xFE", fffd + fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithReplacementCharacters(c.text), c.shown) << c.text;
        EXPECT_EQ(IsValidUtf8(c.text), c.shown == c.text) << c.text;
        EXPECT_TRUE(IsValidUtf8(WithReplacementCharacters(c.text))) << c.text;
    }
}

TEST(CairoTextNotUtf8, IsDrawnAndMeasuredWithReplacementCharacters) {
    const int latin1Ink = InkOf(kLatin1Name);
    const int shownInk = InkOf("caf\xEF\xBF\xBD synth");
    EXPECT_GT(latin1Ink, 0) << "the text and what follows it are drawn";
    EXPECT_EQ(latin1Ink, shownInk);
    EXPECT_EQ(WidthOf(kLatin1Name), WidthOf("caf\xEF\xBF\xBD synth"));
    EXPECT_GT(WidthOf("synth"), 0) << "measuring goes on working after such a text";
}
