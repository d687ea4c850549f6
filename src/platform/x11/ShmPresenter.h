#pragma once

#include "graphics/GraphicsTypes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace platform::x11 {

// Copies areas of the back buffer to a window through a shared-memory image (MIT-SHM), so
// that the pixels do not travel through the connection's socket: at scale 2.5 a full repaint
// is 3.6 MB. Where the server cannot share memory (a remote display), it falls back to
// XPutImage.
class ShmPresenter {
public:
    ShmPresenter() = default;
    ~ShmPresenter() { Release(); }
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    void Attach(Display* display) { display_ = display; }
    // Releases the shared image; the next Present makes one of the buffer's size.
    void Release();
    // Copies `area` of the pixels (0x00RRGGBB rows, `stride` bytes apart) to the same place
    // in the window, and waits until the server has taken it.
    void Present(Window window, const std::uint32_t* pixels, int width, int height, int stride,
                 const IBounds& area);

private:
    bool MakeImage(int width, int height);

    Display* display_ = nullptr;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    bool unavailable_ = false;
};

}  // namespace platform::x11
