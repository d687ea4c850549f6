/*
 * Keeps a host window on an X display and drives fuzzed input into it through XTEST. Open connects
 * and gives up unless XTEST answers, then MakeWindow maps the window. Input turns bytes from a
 * ByteSource into one pointer move, button, key or Control toggle. It records in heldButtons_,
 * heldKey_ and controlHeld_ what is still pressed, so ReleaseAll can lift it. Replace and the
 * destructor call ReleaseAll before destroying the window, so no press outlives it. Pump drains
 * the queued events.
 */
#include "EditorParentWindow.h"

#include "ByteSource.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <iterator>

namespace {

// The window's size; Input picks points across this size plus the margin on each side.
constexpr int kWidth = 400;
constexpr int kHeight = 362;
constexpr int kMargin = 40;  // points this far outside the window are taken too

// Keys an editor, its value entry, its menus and its message windows answer to.
constexpr KeySym kKeys[] = {XK_Return, XK_Escape, XK_Tab, XK_Up, XK_Down, XK_Left, XK_Right,
                            XK_BackSpace, XK_Delete, XK_Home, XK_End, XK_space, XK_minus,
                            XK_period, XK_0, XK_1, XK_5, XK_9, XK_a, XK_e, XK_v, XK_c, XK_z,
                            XK_F1, XK_Menu};

}  // namespace

EditorParentWindow::~EditorParentWindow() {
    // A failed Open leaves display_ null, so there is no window or connection to release.
    if (!display_) return;
    ReleaseAll();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool EditorParentWindow::Open() {
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // A display without XTEST is closed again, so IsOpen reports false and Input is never reached
    // with a display that cannot fake events.
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (!display_) return false;
    MakeWindow();
    return true;
}

void EditorParentWindow::MakeWindow() {
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, kWidth, kHeight, 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    XStoreName(display_, window_, "Morvane sequence host");
    XSelectInput(display_, window_, StructureNotifyMask | KeyPressMask);
    XMapWindow(display_, window_);
    // Waits until the server has created and mapped the window, so its XID can serve as a parent
    // at once.
    XSync(display_, False);
}

void* EditorParentWindow::Parent() const {
    return reinterpret_cast<void*>(std::uintptr_t(window_));
}

void* EditorParentWindow::GoneWindow() {
    // Creating and at once destroying a child yields an XID the server used and no longer knows;
    // the sync makes sure the destruction is done before the value is handed out.
    const Window gone = XCreateSimpleWindow(display_, window_, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display_, gone);
    XSync(display_, False);
    return reinterpret_cast<void*>(std::uintptr_t(gone));
}

void EditorParentWindow::Replace() {
    ReleaseAll();
    XDestroyWindow(display_, window_);
    MakeWindow();
}

void EditorParentWindow::Input(ByteSource& source) {
    const int kind = source.Under(8);
    // kind is 0..7: 0-2 move the pointer, 3-5 press or release a button, 6 is a key and 7 toggles
    // Control, so motion is three eighths of the input.
    if (kind <= 2) {
        Window child = None;
        int x = 0, y = 0;
        // Points are drawn from -kMargin to size+kMargin-1 relative to the window (x in -40..439)
        // and turned into root coordinates, which XTestFakeMotionEvent takes.
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_),
                              source.Under(kWidth + 2 * kMargin) - kMargin,
                              source.Under(kHeight + 2 * kMargin) - kMargin, &x, &y, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    } else if (kind <= 5) {
        const unsigned button = 1 + unsigned(source.Under(5));  // 4 and 5 turn the wheel
        // Buttons 1-3 alternate between pressed and released according to their held bit. Wheel
        // buttons 4 and 5 always go down and come straight back up, as one wheel click.
        const bool down = button >= 4 || !(heldButtons_ >> button & 1);
        XTestFakeButtonEvent(display_, button, down, CurrentTime);
        if (button >= 4) XTestFakeButtonEvent(display_, button, False, CurrentTime);
        else heldButtons_ ^= 1u << button;
    } else if (kind == 6) {
        const KeyCode code = XKeysymToKeycode(display_, kKeys[source.Under(int(std::size(kKeys)))]);
        // While a key is held, the next key input only releases it, whatever key was drawn. A
        // keysym with no keycode on this keyboard sends nothing when no key is held.
        if (code && !heldKey_) {
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
            heldKey_ = code;
        } else if (heldKey_) {
            XTestFakeKeyEvent(display_, heldKey_, False, CurrentTime);
            heldKey_ = 0;
        }
    } else {
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        // Each such input flips Control, so Control stays down across other inputs until the next
        // toggle or ReleaseAll.
        controlHeld_ = !controlHeld_;
        XTestFakeKeyEvent(display_, control, controlHeld_, CurrentTime);
    }
    XFlush(display_);
}

void EditorParentWindow::ReleaseAll() {
    // Only buttons 1-3 can be left held, because the wheel buttons are released as they are
    // pressed.
    for (unsigned button = 1; button <= 3; ++button) {
        if (heldButtons_ >> button & 1) XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    heldButtons_ = 0;
    if (heldKey_) XTestFakeKeyEvent(display_, heldKey_, False, CurrentTime);
    heldKey_ = 0;
    if (controlHeld_) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Control_L), False, CurrentTime);
    }
    controlHeld_ = false;
    XFlush(display_);
}

void EditorParentWindow::Pump() {
    // Reads and drops every queued event without blocking, so the connection's queue does not keep
    // growing.
    for (XEvent event; XPending(display_);) XNextEvent(display_, &event);
}
