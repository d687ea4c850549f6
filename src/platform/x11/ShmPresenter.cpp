/*
 * Sends pixel areas to a window through an MIT-SHM shared image, so large repaints need not travel
 * over the socket. MakeImage creates the image and segment for a size and reuses them while the
 * size stays the same; Release undoes them on a new size. After any failure unavailable_ stays set
 * and each Present falls back to PutPixels. Present copies the clipped rows into shared memory,
 * asks the server to draw them and waits until it has.
 */
#include "platform/x11/ShmPresenter.h"

#include "platform/x11/OffscreenCanvas.h"
#include "platform/x11/XErrorTrap.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace platform::x11 {

void ShmPresenter::Release() {
    if (!image_) return;
    // Detaching is a request to the server, so it is skipped when the connection is gone; the sync
    // makes the server let go before the segment is detached here.
    if (!XErrorTrap::ConnectionLost(display_)) {  // a server that ended let go by itself
        XShmDetach(display_, &segment_);
        XSync(display_, False);
    }
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
    image_ = nullptr;
    segment_ = {};
}

bool ShmPresenter::MakeImage(int width, int height) {
    // The same size reuses the existing image.
    if (image_ && image_->width == width && image_->height == height) return true;
    Release();
    // unavailable_ is never cleared: after one failure shared memory is not tried again.
    if (unavailable_ || !XShmQueryExtension(display_)) {
        unavailable_ = true;
        return false;
    }
    const int screen = DefaultScreen(display_);
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen),
                             unsigned(DefaultDepth(display_, screen)), ZPixmap, nullptr, &segment_,
                             unsigned(width), unsigned(height));
    if (!image_) {
        unavailable_ = true;
        return false;
    }
    // The segment holds height rows of the image's own row length; 0600 keeps it to this user.
    segment_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(height),
                            IPC_CREAT | 0600);
    // shmat reports failure as (char*)-1, and the same value stands for a failed shmget, so one
    // test covers both.
    segment_.shmaddr = segment_.shmid >= 0 ? static_cast<char*>(shmat(segment_.shmid, nullptr, 0))
                                           : reinterpret_cast<char*>(-1);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
        if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
        XDestroyImage(image_);
        image_ = nullptr;
        unavailable_ = true;
        return false;
    }
    image_->data = segment_.shmaddr;
    segment_.readOnly = False;
    XShmAttach(display_, &segment_);
    // The sync makes any error from the attach reach the client before the errors are counted.
    XSync(display_, False);
    // Marked for removal now: it goes when both sides have let go, even after a crash.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    // Rows are copied 4 bytes per pixel, so an image of any other pixel size cannot be used.
    if (XErrorTrap::TakeErrors(display_) > 0 || image_->bits_per_pixel != 32) {
        segment_.shmid = -1;
        XDestroyImage(image_);
        shmdt(segment_.shmaddr);
        image_ = nullptr;
        unavailable_ = true;
        return false;
    }
    return true;
}

void ShmPresenter::Present(Window window, const std::uint32_t* pixels, int width, int height,
                           int stride, const IBounds& area) {
    // Clipped to the image as in PutPixels; an empty area draws nothing.
    const IBounds clipped{std::max(area.left, 0), std::max(area.top, 0),
                          std::min(area.right, width), std::min(area.bottom, height)};
    if (!display_ || !pixels || clipped.IsEmpty()) return;
    if (!MakeImage(width, height)) {
        PutPixels(display_, window, pixels, width, height, stride, clipped);
        return;
    }
    // Only the clipped rectangle is copied, row by row, because the caller's stride and the
    // image's row length may differ: {10, 5, 110, 25} copies 20 rows of 400 bytes, each starting
    // 40 bytes in.
    const std::size_t rowBytes = std::size_t(clipped.Width()) * 4;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        std::memcpy(image_->data + std::size_t(y) * std::size_t(image_->bytes_per_line) +
                        std::size_t(clipped.left) * 4,
                    reinterpret_cast<const char*>(pixels) + std::size_t(y) * std::size_t(stride) +
                        std::size_t(clipped.left) * 4,
                    rowBytes);
    }
    // No completion event is asked for; the sync below does the waiting.
    XShmPutImage(display_, window, DefaultGC(display_, DefaultScreen(display_)), image_,
                 clipped.left, clipped.top, clipped.left, clipped.top, unsigned(clipped.Width()),
                 unsigned(clipped.Height()), False);
    // The shared pixels are not touched again before the server has copied them.
    XSync(display_, False);
}

}  // namespace platform::x11
