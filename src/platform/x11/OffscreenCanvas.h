#pragma once

#include "graphics/GraphicsTypes.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::x11 {

// Pixels in memory that cairo draws into and XPutImage copies to a window: how the editor's
// own menus, fields and message windows are drawn.
class OffscreenCanvas {
public:
    OffscreenCanvas() = default;
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    void Resize(int width, int height);
    cairo_t* Cairo() const { return cairo_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Fill(const IRgba& colour, const IBounds& area);
    void Text(const ITextStyle& style, const std::string& text, const IBounds& bounds);
    // Copies the whole canvas to the window's top-left corner.
    void CopyTo(Display* display, Window window) const;

private:
    void Release();

    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
};

// Copies an area of 32-bit pixels (0x00RRGGBB rows, `stride` bytes apart) to the same place
// in a window.
void PutPixels(Display* display, Window window, const std::uint32_t* pixels, int width,
               int height, int stride, const IBounds& area);

}  // namespace platform::x11
