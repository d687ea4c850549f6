/*
 * Keeps a cairo image surface over a pixel vector it owns and copies it to X windows. Resize must
 * come first: until then Fill, Text and CopyTo do nothing. Each Resize replaces both the surface
 * and the context, so a pointer from Cairo() is good only until the next Resize. CopyTo flushes
 * cairo and hands the vector to PutPixels, which wraps it in a client-side XImage for XPutImage.
 */
#include "platform/x11/OffscreenCanvas.h"

#include "platform/posix/CairoText.h"

#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>

namespace platform::x11 {

OffscreenCanvas::~OffscreenCanvas() { Release(); }

void OffscreenCanvas::Release() {
    // The context is destroyed before the surface it draws on, and both pointers are nulled, so a
    // second call does nothing.
    if (cairo_) cairo_destroy(cairo_);
    if (surface_) cairo_surface_destroy(surface_);
    cairo_ = nullptr;
    surface_ = nullptr;
}

void OffscreenCanvas::Resize(int width, int height) {
    Release();
    // Sizes below 1 become 1 so cairo always gets a real surface; the pixels start at zero, 4
    // bytes each, so a 100-wide canvas has 400-byte rows.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.assign(std::size_t(width_) * std::size_t(height_), 0u);
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                                   CAIRO_FORMAT_RGB24, width_, height_, width_ * 4);
    cairo_ = cairo_create(surface_);
}

void OffscreenCanvas::Fill(const IRgba& colour, const IBounds& area) {
    if (!cairo_) return;
    cairo_set_source_rgb(cairo_, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
    cairo_rectangle(cairo_, area.left, area.top, area.Width(), area.Height());
    cairo_fill(cairo_);
}

void OffscreenCanvas::Text(const ITextStyle& style, const std::string& text,
                           const IBounds& bounds) {
    if (!cairo_ || text.empty()) return;
    CairoText::Draw(cairo_, style, text, bounds);
}

void OffscreenCanvas::CopyTo(Display* display, Window window) const {
    if (!surface_) return;
    // Cairo may hold drawing back; the flush puts it into the pixels before they are sent.
    cairo_surface_flush(surface_);
    PutPixels(display, window, pixels_.data(), width_, height_, width_ * 4,
              {0, 0, width_, height_});
}

void PutPixels(Display* display, Window window, const std::uint32_t* pixels, int width,
               int height, int stride, const IBounds& area) {
    // The area is clipped to the image, e.g. {-5, 10, 300, 50} on a 200x40 image becomes {0, 10,
    // 200, 40}; an empty result sends nothing.
    const IBounds clipped{std::max(area.left, 0), std::max(area.top, 0),
                          std::min(area.right, width), std::min(area.bottom, height)};
    if (!display || !window || !pixels || clipped.IsEmpty()) return;
    const int screen = DefaultScreen(display);
    // The XImage only points at the caller's pixels, read as rows of `stride` bytes at the default
    // visual's depth; nothing is copied until XPutImage.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
                                 unsigned(width), unsigned(height), 32, stride);
    if (!image) return;
    XPutImage(display, window, DefaultGC(display, screen), image, clipped.left, clipped.top,
              clipped.left, clipped.top, unsigned(clipped.Width()), unsigned(clipped.Height()));
    image->data = nullptr;  // the pixels are not Xlib's to free
    XDestroyImage(image);
}

}  // namespace platform::x11
