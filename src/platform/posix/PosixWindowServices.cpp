/*
 * Keeps the back buffer as a vector of 32-bit pixels wrapped in a cairo image surface, with one
 * cairo context used for text. MakeBackBuffer rebuilds all three, DrawText and PaintClipped draw
 * through that context, and the destructor releases it. Window, menu and dialog calls answer as if
 * nothing were open or the user declined.
 */
#include "platform/posix/PosixWindowServices.h"

#include "platform/posix/CairoText.h"

#include <cairo.h>

#include <algorithm>

namespace platform {

PosixWindowServices::~PosixWindowServices() {
    if (textContext_) cairo_destroy(textContext_);
    if (surface_) cairo_surface_destroy(surface_);
}

bool PosixWindowServices::OpenWindow(void*, const IBounds&, int) { return false; }

PixelBuffer PosixWindowServices::MakeBackBuffer(int width, int height) {
    // The context is destroyed before the surface it draws on, and both are reset so a zero-sized
    // buffer leaves neither behind.
    if (textContext_) cairo_destroy(textContext_);
    if (surface_) cairo_surface_destroy(surface_);
    textContext_ = nullptr;
    surface_ = nullptr;
    width = std::max(width, 0);
    height = std::max(height, 0);
    pixels_.assign(std::size_t(width) * std::size_t(height), 0u);
    // The stride is in bytes at four per pixel, so a width of 100 gives 400.
    buffer_ = PixelBuffer{pixels_.data(), width, height, width * 4};
    if (width > 0 && height > 0) {
        surface_ = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels_.data()), CAIRO_FORMAT_RGB24, width, height,
            buffer_.stride);
        textContext_ = cairo_create(surface_);
    } else {
        // With either side zero, no surface is made and callers get a null pixel pointer.
        buffer_.pixels = nullptr;
    }
    return buffer_;
}

void PosixWindowServices::MeasureText(const ITextStyle& style, const std::string& text,
                                      int& width, int& height) {
    CairoText::Measure(style, text, width, height);
}

void PosixWindowServices::DrawText(const ITextStyle& style, const std::string& text,
                                   const IBounds& bounds) {
    if (!surface_) return;
    // The editor may have written the pixels directly, so cairo is told before drawing; the flush
    // finishes cairo's writes before anyone else reads them.
    cairo_surface_mark_dirty(surface_);
    CairoText::Draw(textContext_, style, text, bounds);
    cairo_surface_flush(surface_);
}

void PosixWindowServices::PaintClipped(const IBounds& area) {
    if (textContext_) {
        // The clip sits between save and restore so it holds only for this paint.
        cairo_save(textContext_);
        cairo_rectangle(textContext_, area.left, area.top, area.Width(), area.Height());
        cairo_clip(textContext_);
    }
    events_.PaintArea(area);
    if (textContext_) cairo_restore(textContext_);
}

bool PosixWindowServices::ChooseFile(FileAction, std::string& path, std::string&,
                                     const std::string&, const std::string&) {
    path.clear();
    return false;
}

}  // namespace platform
