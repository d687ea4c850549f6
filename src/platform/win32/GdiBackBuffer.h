#pragma once

#include "platform/WindowServices.h"

#include <windows.h>

namespace platform::win32 {

// The editor's back buffer: a top-down 32-bit DIB section selected into a memory DC, so that
// GDI draws text into the same pixels that cairo draws into, and the window is painted from
// it with one BitBlt. Editor thread.
class GdiBackBuffer {
public:
    GdiBackBuffer();
    ~GdiBackBuffer();
    GdiBackBuffer(const GdiBackBuffer&) = delete;
    GdiBackBuffer& operator=(const GdiBackBuffer&) = delete;

    // Replaces the bitmap; an empty buffer when the size is not positive or GDI refused.
    PixelBuffer Make(int width, int height);
    // The memory DC the bitmap is selected into (also usable for measuring without one).
    HDC Dc() const { return dc_; }
    // Copies `area` of the buffer to the same place of `target`.
    void CopyTo(HDC target, const RECT& area) const;

private:
    void ReleaseBitmap();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ originalBitmap_ = nullptr;
};

}  // namespace platform::win32
