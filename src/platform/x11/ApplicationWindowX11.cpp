/*
 * Opens the application's top-level X11 window on a display connection of its own, labels it for
 * the window manager and desktop tools, and runs the loop that lasts until it closes. Create must
 * come first: it opens the connection, makes the window, sets its name, class, process and icon
 * properties, and places it. Show maps it. Run drains events, resizes the window when the editor
 * child reconfigures, reports moves, and polls with a timeout so that Close, a quit request or a
 * lost connection is seen. After a lost connection, neither the loop nor the destructor sends the
 * server anything more.
 */
#include "platform/x11/ApplicationWindowX11.h"

#include "platform/ApplicationIcon.h"
#include "platform/x11/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::x11 {

namespace {

// The longest Run sleeps before it looks at Close and the quit request again.
constexpr int kQuitPollMs = 100;
// A remembered place is used when this much of the window is on the screen.
constexpr int kVisibleMargin = 48;

// Cursor over the embedded PNG bytes for cairo's stream reader.
struct PngReader {
    const unsigned char* next;
    std::size_t left;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto& reader = *static_cast<PngReader*>(closure);
    // A request for more than remains fails the read, so a truncated PNG ends as an error surface
    // instead of a read past the array.
    if (length > reader.left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader.next, length);
    reader.next += length;
    reader.left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// _NET_WM_ICON: width, height, then one unpremultiplied ARGB pixel per long, row by row.
std::vector<unsigned long> IconProperty() {
    PngReader reader{kApplicationIconPng, kApplicationIconPngSize};
    // On failure cairo returns an error surface, not null, so the status check below and the
    // destroy at the end hold in both cases.
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    std::vector<unsigned long> property;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32) {
        cairo_surface_flush(image);
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* rows = cairo_image_surface_get_data(image);
        property = {static_cast<unsigned long>(width), static_cast<unsigned long>(height)};
        for (int y = 0; y < height; ++y) {
            // Rows are stride bytes apart, which may be more than width times four.
            const auto* row = reinterpret_cast<const std::uint32_t*>(rows + y * stride);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = row[x];
                const std::uint32_t alpha = pixel >> 24;
                const auto unpremultiply = [alpha](std::uint32_t channel) {
                    // Cairo stores premultiplied colour, so this divides by alpha with rounding.
                    // For example, alpha 128 and stored red 64 give (64*255+64)/128 = 128. Fully
                    // transparent pixels become 0.
                    return alpha == 0 ? 0u : (channel * 255 + alpha / 2) / alpha;
                };
                // Each long carries one pixel in its low 32 bits, which is the form Xlib takes for
                // format-32 properties even where long is 64 bits.
                property.push_back((alpha << 24) | (unpremultiply((pixel >> 16) & 0xff) << 16) |
                                   (unpremultiply((pixel >> 8) & 0xff) << 8) |
                                   unpremultiply(pixel & 0xff));
            }
        }
    }
    cairo_surface_destroy(image);
    return property;
}

}  // namespace

ApplicationWindowX11::~ApplicationWindowX11() {
    if (!display_) return;
    // After a lost connection no request is sent to the server.
    if (window_ != None && !displayLost_) XDestroyWindow(display_, window_);
    XErrorTrap::Close(display_);
}

bool ApplicationWindowX11::Create(const std::string& title, int width, int height,
                                  const WindowPlacement& placement) {
    display_ = XOpenDisplay(nullptr);
    // Kept for Fault, which tells a missing display apart from a lost one.
    noDisplay_ = !display_;
    if (!display_) return false;
    // Without it, Xlib ends the process when the X server goes, before anything is saved.
    XErrorTrap::Watch(display_);
    const int screen = DefaultScreen(display_);
    // Made at the origin; Place moves it if a remembered place is accepted.
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, unsigned(width),
                                  unsigned(height), 0, BlackPixel(display_, screen),
                                  WhitePixel(display_, screen));
    XStoreName(display_, window_, title.c_str());
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // The UTF-8 title is for window managers that read _NET_WM_NAME; XStoreName's title serves the
    // others.
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.c_str()),
                    int(title.size()));
    XClassHint classHint{const_cast<char*>("morvane-controller"),
                         const_cast<char*>("MorvaneController")};
    XSetClassHint(display_, window_, &classHint);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // With WM_DELETE_WINDOW announced, the close button arrives as a ClientMessage that Run ends
    // on.
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    SetProcessProperties();
    SetIcon();
    Place(placement, width, height);
    // SubstructureNotifyMask brings the editor child's ConfigureNotify events, which Run uses to
    // follow the editor's size.
    XSelectInput(display_, window_, StructureNotifyMask | SubstructureNotifyMask);
    // Flushes every request above to the server before the caller opens the editor, on its own
    // connection, inside this window.
    XSync(display_, False);
    return true;
}

// The size hints hold the window at the editor's size: the window manager offers no resize,
// and the editor's corner handle changes both sizes together (FollowEditorSize).
void ApplicationWindowX11::SetFixedSize(int width, int height) {
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize | PWinGravity;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    // The remembered place is the client area's, whatever frame the window manager draws.
    hints.win_gravity = StaticGravity;
    // Only a place that Place accepted is passed on, and it is marked as given by the user.
    if (placedX_ && placedY_) {
        hints.flags |= USPosition;
        hints.x = *placedX_;
        hints.y = *placedY_;
    }
    XSetWMNormalHints(display_, window_, &hints);
}

void ApplicationWindowX11::SetProcessProperties() {
    // Xlib takes format-32 property data as longs, hence the long.
    const long pid = long(getpid());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    // Reading one byte short keeps a terminating null even if the name is cut. If there is no
    // name, WM_CLIENT_MACHINE is not set.
    if (gethostname(host, sizeof host - 1) != 0) return;
    XChangeProperty(display_, window_, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), int(std::strlen(host)));
}

void ApplicationWindowX11::SetIcon() {
    const std::vector<unsigned long> icon = IconProperty();
    if (icon.empty()) return;
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    int(icon.size()));
}

void ApplicationWindowX11::Place(const WindowPlacement& placement, int width, int height) {
    const Screen* screen = DefaultScreenOfDisplay(display_);
    // A place is accepted when at least kVisibleMargin pixels stay on the screen across and the
    // top edge lies from 0 to the screen height minus the margin. For example, with width 400 and
    // margin 48, x must lie above -352 and below the screen width minus 48.
    if (placement.x && placement.y && *placement.x > kVisibleMargin - width &&
        *placement.x < screen->width - kVisibleMargin && *placement.y >= 0 &&
        *placement.y < screen->height - kVisibleMargin) {
        placedX_ = placement.x;
        placedY_ = placement.y;
        XMoveWindow(display_, window_, *placedX_, *placedY_);
    }
    // The size hints are set whether or not the place was accepted.
    SetFixedSize(width, height);
    if (!placement.alwaysOnTop) return;
    // Read by the window manager when the window is mapped.
    const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&above), 1);
}

void* ApplicationWindowX11::Handle() const {
    // The X window id, carried as a pointer, is the parent the editor opens in.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

void ApplicationWindowX11::Show() {
    XMapRaised(display_, window_);
    XSync(display_, False);
}

bool ApplicationWindowX11::CloseRequested(const XEvent& event) const {
    return event.type == ClientMessage &&
           Atom(event.xclient.data.l[0]) == deleteWindow_;
}

// The editor, on its own connection, has resized itself and asked for the window to follow;
// the size hints follow first, so that the window manager lets the window take the new size.
void ApplicationWindowX11::FollowEditorSize(const XConfigureEvent& event) {
    XWindowAttributes attributes{};
    // If the query fails, nothing is changed.
    if (!XGetWindowAttributes(display_, window_, &attributes)) return;
    SetFixedSize(event.width, event.height);
    // The window is resized only when its size differs from the editor's.
    if (attributes.width != event.width || attributes.height != event.height) {
        XResizeWindow(display_, window_, unsigned(event.width), unsigned(event.height));
    }
}

void ApplicationWindowX11::ReportPosition(ApplicationWindowEvents& events) {
    int x = 0;
    int y = 0;
    Window child = None;
    // Reads the client area's origin in root coordinates, which is the same under any frame the
    // window manager draws; this is the place that is remembered.
    if (!XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y,
                               &child)) {
        return;
    }
    // Repeated events at the same place report nothing.
    if (x == lastX_ && y == lastY_) return;
    lastX_ = x;
    lastY_ = y;
    events.Moved(x, y);
}

void ApplicationWindowX11::Run(ApplicationWindowEvents& events) {
    bool closing = false;
    while (!closing && !closeAsked_ && !events.QuitRequested()) {
        // Draining stops once the connection is lost, so no more calls go to it.
        while (!closing && !LostConnection() && XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            // A close request ends draining and skips the poll, so the loop leaves at once.
            closing = CloseRequested(event);
            // A ConfigureNotify for another window comes from the editor child through
            // SubstructureNotifyMask. The window's own ConfigureNotify or MapNotify means it may
            // have moved.
            if (event.type == ConfigureNotify && event.xconfigure.window != window_) {
                FollowEditorSize(event.xconfigure);
            } else if (event.type == ConfigureNotify || event.type == MapNotify) {
                ReportPosition(events);
            }
        }
        if (LostConnection()) break;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        // Sleeps until the server sends something or kQuitPollMs passes, so Close and quit
        // requests are seen within that time.
        if (!closing) poll(&connection, 1, kQuitPollMs);
    }
    // Closing is called on every way out of the loop, a lost connection included.
    events.Closing();
}

std::string ApplicationWindowX11::Fault() const {
    if (noDisplay_) return "no X display (is DISPLAY set?)";
    if (displayLost_) return "the connection to the X display was lost";
    return {};
}

bool ApplicationWindowX11::LostConnection() {
    // Once the connection is found lost, it stays lost.
    displayLost_ = displayLost_ || XErrorTrap::ConnectionLost(display_);
    return displayLost_;
}

}  // namespace platform::x11
