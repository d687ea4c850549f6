/*
 * Keeps one memory DC for the object's lifetime and at most one 32-bit top-down DIB section
 * selected into it. Make drops the old bitmap, creates one of the requested size and returns its
 * pixels. CopyTo blits a rectangle of it to another DC.
 */
#include "platform/win32/GdiBackBuffer.h"

namespace platform::win32 {

GdiBackBuffer::GdiBackBuffer() : dc_(CreateCompatibleDC(nullptr)) {}

GdiBackBuffer::~GdiBackBuffer() {
    ReleaseBitmap();
    if (dc_) DeleteDC(dc_);
}

void GdiBackBuffer::ReleaseBitmap() {
    if (!bitmap_) return;
    // A bitmap that is still selected into a DC cannot be deleted, so the DC's original bitmap
    // goes back in first.
    SelectObject(dc_, originalBitmap_);
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
    originalBitmap_ = nullptr;
}

PixelBuffer GdiBackBuffer::Make(int width, int height) {
    ReleaseBitmap();
    if (!dc_ || width <= 0 || height <= 0) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows run top to bottom, as cairo's do
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) {
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = nullptr;
        return {};
    }
    originalBitmap_ = SelectObject(dc_, bitmap_);
    // The stride is four bytes per 32-bit pixel, so a width of 100 gives 400-byte rows.
    return {static_cast<std::uint32_t*>(bits), width, height, width * 4};
}

void GdiBackBuffer::CopyTo(HDC target, const RECT& area) const {
    if (!bitmap_) return;
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_,
           area.left, area.top, SRCCOPY);
}

}  // namespace platform::win32
