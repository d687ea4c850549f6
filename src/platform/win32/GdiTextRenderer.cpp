/*
 * Measures and draws single lines of text with GDI on a DC the caller gives. Each call turns the
 * style into a cached HFONT, selects it only for the call's scope through SelectedFont, and passes
 * the widened text to DrawTextW. Fonts stay in fonts_ until the renderer is destroyed.
 */
#include "platform/win32/GdiTextRenderer.h"

#include "platform/win32/WideText.h"

#include <cstring>

namespace platform::win32 {

namespace {

constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX;

DWORD QualityOf(int quality) {
    switch (quality) {
    case kQualityNotAntialiased: return NONANTIALIASED_QUALITY;
    case kQualityAntialiased: return ANTIALIASED_QUALITY;
    case kQualityClearType: return CLEARTYPE_QUALITY;
    default: return DEFAULT_QUALITY;
    }
}

UINT AlignmentOf(int alignment) {
    switch (alignment) {
    case kAlignLeft: return DT_LEFT;
    case kAlignRight: return DT_RIGHT;
    // Every alignment other than left or right, unknown values included, centres the text.
    default: return DT_CENTER;
    }
}

std::string FaceOf(const ITextStyle& style) {
    // fontFace is a fixed-size array that may lack a terminator; when memchr finds no '\0', the
    // whole array is taken as the name.
    const char* end = static_cast<const char*>(std::memchr(style.fontFace, '\0', sizeof style.fontFace));
    return std::string(style.fontFace, end ? end : style.fontFace + sizeof style.fontFace);
}

// Selects the font for the lifetime of the scope.
class SelectedFont {
public:
    // With a null font nothing is selected and previous_ stays null, so the destructor leaves the
    // DC's current font as it was.
    SelectedFont(HDC dc, HFONT font) : dc_(dc), previous_(font ? SelectObject(dc, font) : nullptr) {}
    ~SelectedFont() {
        if (previous_) SelectObject(dc_, previous_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace

GdiTextRenderer::~GdiTextRenderer() {
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT GdiTextRenderer::FontFor(const ITextStyle& style) {
    // Quality is not part of the key, so styles that differ only in quality share the font made
    // for the first of them.
    const FontKey key{FaceOf(style), style.size, style.weight, style.orientation};
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    const std::wstring face = Widen(std::get<0>(key));
    // Escapement is in tenths of a degree, so an orientation of 90 becomes 900. Only kTextBold
    // gives FW_BOLD, and only kTextItalic sets italic.
    HFONT font = CreateFontW(style.size, 0, style.orientation * 10, 0,
                             style.weight == kTextBold ? FW_BOLD : FW_NORMAL,
                             style.weight == kTextItalic, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, QualityOf(style.quality),
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    // A failed CreateFontW is not cached, so the next call tries again.
    if (font) fonts_.emplace(key, font);
    return font;
}

void GdiTextRenderer::Measure(HDC dc, const ITextStyle& style, const std::string& text,
                              int& width, int& height) {
    width = 0;
    height = 0;
    if (!dc) return;
    const SelectedFont selected(dc, FontFor(style));
    const std::wstring wide = Widen(text);
    RECT box{0, 0, 0, 0};
    // With DT_CALCRECT, DrawTextW only grows the zero box to fit the text and draws nothing.
    DrawTextW(dc, wide.c_str(), int(wide.size()), &box, kOneLine | DT_CALCRECT);
    width = box.right - box.left;
    height = box.bottom - box.top;
}

void GdiTextRenderer::Draw(HDC dc, const ITextStyle& style, const std::string& text,
                           const IBounds& bounds) {
    if (!dc || text.empty()) return;
    const SelectedFont selected(dc, FontFor(style));
    const std::wstring wide = Widen(text);
    RECT box{bounds.left, bounds.top, bounds.right, bounds.bottom};
    SetTextColor(dc, RGB(style.colour.red, style.colour.green, style.colour.blue));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, wide.c_str(), int(wide.size()), &box,
              kOneLine | DT_VCENTER | DT_NOCLIP | AlignmentOf(style.alignment));
    // cairo reads the same pixels next: GDI must have finished writing them.
    GdiFlush();
}

}  // namespace platform::win32
