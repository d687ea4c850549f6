/*
 * Serves the editor's window on X11 through a display connection of its own: a child of the host's
 * window whose events become calls on WindowEvents. Events are pumped by Serve, run by server_
 * (the editor thread, or the host's main thread when ServeOnHostMainThread gave a host before
 * OpenWindow), or by NextEvent while a menu, message box or file dialog runs its own loop.
 * modalDepth_ defers teardown and hiding until LeaveModal, since those loops use the same
 * connection. Painting collects one invalid rectangle, which UpdateNow paints into the back buffer
 * and hands to the ShmPresenter.
 */
#include "platform/x11/X11WindowServices.h"

#include "platform/x11/FileChooser.h"
#include "platform/x11/KeyTranslation.h"
#include "platform/x11/MessageWindow.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/TopLevelWindow.h"
#include "platform/x11/XErrorTrap.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

namespace platform {

std::unique_ptr<WindowServices> MakeWindowServices(WindowEvents& events) {
    return std::make_unique<x11::X11WindowServices>(events);
}

}  // namespace platform

namespace platform::x11 {

namespace {

constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | LeaveWindowMask | KeyPressMask |
                               KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
// One wheel notch: Button4 reports +120, Button5 −120.
constexpr int kWheelStep = 120;
constexpr const char* kNoFileDialog =
    "No file dialog is available: install zenity or kdialog to load and save controller states.";

// The middle button is not reported; Mod1 is taken as Alt.
IMouseKeys KeysOf(unsigned state) {
    IMouseKeys keys;
    keys.left = (state & Button1Mask) != 0;
    keys.right = (state & Button3Mask) != 0;
    keys.shift = (state & ShiftMask) != 0;
    keys.ctrl = (state & ControlMask) != 0;
    keys.alt = (state & Mod1Mask) != 0;
    return keys;
}

// X reports the modifier state as it was before the event, so a press lacks its own button and a
// release still has it; Pressed and Released correct that with this mask.
unsigned MaskOf(unsigned button) {
    switch (button) {
    case Button1: return Button1Mask;
    case Button2: return Button2Mask;
    case Button3: return Button3Mask;
    default: return 0;
    }
}

// A zero timeout: only tests, never waits.
bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
}

}  // namespace

X11WindowServices::X11WindowServices(WindowEvents& events)
    : PosixWindowServices(events), entryField_(events) {}

X11WindowServices::~X11WindowServices() { CloseWindow(); }

// ---- Window ----

bool X11WindowServices::OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) {
    // A second OpenWindow tears down the first window and connection.
    CloseWindow();
    if (!parent) return false;
    displayLost_ = false;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    XErrorTrap::Watch(display_);
    presenter_.Attach(display_);
    // The parent arrives as the host's XID carried in a pointer.
    if (!MakeWindow(Window(reinterpret_cast<std::uintptr_t>(parent)), placement)) {
        // The connection is closed here too, so a failed open leaves nothing behind.
        DestroyWindow();
        return false;
    }
    timerPeriodMs_ = timerPeriodMs;
    return true;
}

bool X11WindowServices::StartServing() {
    if (!display_) return false;
    auto serve = [this](bool timerDue) { Serve(timerDue); };
    // The server watches the connection's socket and calls Serve, telling it whether the timer
    // came due.
    return server_->Start(ConnectionNumber(display_), timerPeriodMs_, serve);
}

void X11WindowServices::ServeOnHostMainThread(HostMainThread* host) {
    // Once a window is open the server in use is not swapped.
    if (display_) return;
    mainThread_.UseHost(host);
    // A null host goes back to the editor thread.
    server_ = host != nullptr ? static_cast<EditorServer*>(&mainThread_) : &thread_;
}

void X11WindowServices::HostReported(HostReport report) {
    if (server_ == &mainThread_) mainThread_.Reported(report);
}

bool X11WindowServices::MakeWindow(Window parent, const IBounds& placement) {
    XWindowAttributes parentAttributes{};
    // A parent XID that does not exist fails here, before a window is made.
    if (!XGetWindowAttributes(display_, parent, &parentAttributes)) return false;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kWindowEvents;
    // Without a background the server clears nothing on expose, and north-west bit gravity keeps
    // the contents when the window grows; the repaint then covers the rest.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    // X rejects windows of zero width or height, hence at least 1.
    window_ = XCreateWindow(display_, parent, placement.left, placement.top,
                            unsigned(std::max(placement.Width(), 1)),
                            unsigned(std::max(placement.Height(), 1)), 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity,
                            &attributes);
    // The sync makes any error from the creation arrive before TakeErrors counts it.
    XSync(display_, False);
    if (window_ == None || XErrorTrap::TakeErrors(display_) > 0) {
        window_ = None;
        return false;
    }
    parent_ = parent;
    placement_ = placement;
    WatchAncestors();
    // Hosts built on one common toolkit show an embedded window only once it says it is mapped.
    const Atom embedInfo = XInternAtom(display_, "_XEMBED_INFO", False);
    // XEmbed's version and flags words: version 0, the mapped flag set.
    const long info[2] = {0, 1};
    XChangeProperty(display_, window_, embedInfo, embedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    arrow_ = XCreateFontCursor(display_, XC_left_ptr);
    diagonal_ = XCreateFontCursor(display_, XC_bottom_right_corner);
    XDefineCursor(display_, window_, arrow_);
    XMapWindow(display_, window_);
    XSync(display_, False);
    // The whole window is invalid, so the first UpdateNow paints all of it.
    invalid_ = {0, 0, placement.Width(), placement.Height()};
    return true;
}

void X11WindowServices::CloseWindow() {
    if (!display_) return;
    // The server is stopped before anything is freed, so that no Serve runs while the window goes.
    server_->Stop();
    if (!display_) return;  // the editor thread closed it while the caller waited
    entryField_.Close();
    DestroyWindow();
}

void X11WindowServices::DestroyWindow() {
    // A server that ended is noticed here, before a call waits for its answer: on a lost
    // connection Xlib may wait for ever.
    if (!XErrorTrap::ConnectionLost(display_)) XPending(display_);
    displayLost_ = displayLost_ || XErrorTrap::ConnectionLost(display_);
    presenter_.Release();
    // Once the connection is lost no request is sent; only the local state below is reset.
    if (!displayLost_) {
        if (window_ != None) XDestroyWindow(display_, window_);
        if (arrow_ != None) XFreeCursor(display_, arrow_);
        if (diagonal_ != None) XFreeCursor(display_, diagonal_);
        XSync(display_, False);
    }
    XErrorTrap::Close(display_);
    display_ = nullptr;
    window_ = parent_ = topLevel_ = None;
    ancestors_.clear();
    arrow_ = diagonal_ = None;
    // Every per-window flag is reset, so a later OpenWindow starts clean.
    captured_ = trackingLeave_ = windowGone_ = hiding_ = false;
    invalid_ = {};
    doubleClick_.Forget();
}

// The host destroyed its window, and the editor's with it, without closing the editor: an
// open value entry is cancelled through the editor, as on Windows, and the connection goes.
// Inside a modal loop the loop unwinds first, since its windows still use the connection.
void X11WindowServices::WindowGone() {
    // The modal loop still uses the connection: NextEvent sees Stopping and returns, and
    // LeaveModal finishes the work here.
    if (modalDepth_ > 0) {
        windowGone_ = true;
        server_->Stop();
        return;
    }
    // The editor hears of the lost capture and the cancelled entry before the connection goes.
    LoseCapture();
    DropEntryField();
    server_->Stop();
    DestroyWindow();
}

// The X server went away: Xlib does nothing more on the connection, and the editor lets it
// go as if its window had been destroyed.
void X11WindowServices::ConnectionLost() {
    // Set before WindowGone, so that DestroyWindow sends nothing on the dead connection.
    displayLost_ = true;
    WindowGone();
}

// The host hid the editor without closing it (it unmapped the editor's window or one around
// it): the value entry is cancelled, and menus and message windows give up once their loops
// see `hiding_`.
void X11WindowServices::Hidden() {
    if (modalDepth_ > 0) {
        // NextEvent stops on hiding_, which ends the modal loop; LeaveModal then drops the entry.
        hiding_ = true;
        return;
    }
    LoseCapture();
    DropEntryField();
}

// The server ends a grab when its window is unmapped or destroyed.
void X11WindowServices::LoseCapture() {
    captured_ = false;
    Events().MouseCaptureLost();
}

void X11WindowServices::DropEntryField() {
    // Only an open entry is cancelled through the editor; Close runs either way.
    if (entryField_.IsOpen()) {
        Events().EntryCancelRequested();
        Events().TimerTick();
    }
    entryField_.Close();
}

bool X11WindowServices::Hides(const XEvent& event) const {
    // Only an unmap of the editor's window or of a watched ancestor counts as hiding.
    if (event.type != UnmapNotify) return false;
    const Window unmapped = event.xunmap.window;
    return unmapped == window_ ||
           std::find(ancestors_.begin(), ancestors_.end(), unmapped) != ancestors_.end();
}

// The host may hide the editor by unmapping any of the windows around it; the editor hears
// of that through their structure events.
void X11WindowServices::WatchAncestors() {
    // The walk stops below the root, so the root is never watched; X keeps event masks per client,
    // so the host's own selection on these windows is untouched.
    for (Window current = parent_; current != None;) {
        Window root = None;
        Window up = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, current, &root, &up, &children, &count)) break;
        if (children) XFree(children);
        XSelectInput(display_, current, StructureNotifyMask);
        ancestors_.push_back(current);
        current = up == root ? None : up;
    }
}

void X11WindowServices::LeaveModal() {
    // Nested loops: only the outermost one acts on what was deferred.
    if (--modalDepth_ > 0) return;
    const bool hidden = hiding_;
    hiding_ = false;
    // Gone is checked first, since WindowGone also drops the entry.
    if (windowGone_ && display_) {
        WindowGone();
    } else if (hidden && display_) {
        DropEntryField();
    }
}

// The editor's window takes the back buffer's size (made for the new size just before), not
// its last known size plus the change: reports of earlier resizes may still be on their way.
void X11WindowServices::ResizeWindowBy(int dw, int dh) {
    if (!display_) return;
    // Example: buffer 800×600, parent 820×640, dw = 100, dh = 0: the editor becomes 800×600 and
    // the parent 920×640.
    const int width = std::max(buffer_.width, 1);
    const int height = std::max(buffer_.height, 1);
    placement_.right = placement_.left + width;
    placement_.bottom = placement_.top + height;
    XResizeWindow(display_, window_, unsigned(width), unsigned(height));
    XWindowAttributes parent{};
    if (XGetWindowAttributes(display_, parent_, &parent)) {
        XResizeWindow(display_, parent_, unsigned(std::max(parent.width + dw, 1)),
                      unsigned(std::max(parent.height + dh, 1)));
    }
    XFlush(display_);
}

Window X11WindowServices::TopLevel() {
    // Looked up again at each call while connected; without a display the last one found is
    // returned.
    if (display_) topLevel_ = TopLevelWindow::Find(display_, parent_);
    return topLevel_;
}

bool X11WindowServices::SetTopLevelTopmost(bool topmost) {
    return display_ && TopLevelWindow::SetAbove(display_, TopLevel(), topmost);
}

bool X11WindowServices::IsTopLevelTopmost() {
    return display_ && TopLevelWindow::IsAbove(display_, TopLevel());
}

// ---- Redraw ----

void X11WindowServices::Invalidate(const IBounds& area) {
    if (!display_) return;
    const IBounds window{0, 0, placement_.Width(), placement_.Height()};
    // Example: area {−5, 10, 900, 50} in an 800-wide window becomes {0, 10, 800, 50}.
    const IBounds clipped{std::max(area.left, 0), std::max(area.top, 0),
                          std::min(area.right, window.right), std::min(area.bottom, window.bottom)};
    invalid_ = invalid_.United(clipped);
}

// The invalid area is kept as one rectangle; it is dropped when the area covers it.
void X11WindowServices::Validate(const IBounds& area) {
    // An area that covers only part of the invalid rectangle leaves all of it invalid.
    if (area.left <= invalid_.left && area.top <= invalid_.top && area.right >= invalid_.right &&
        area.bottom >= invalid_.bottom) {
        invalid_ = {};
    }
}

void X11WindowServices::UpdateNow() {
    if (!display_ || invalid_.IsEmpty()) return;
    const IBounds area = invalid_;
    // Cleared before painting, so an Invalidate made during PaintClipped is kept for the next
    // update.
    invalid_ = {};
    PaintClipped(area);
    presenter_.Present(window_, buffer_.pixels, buffer_.width, buffer_.height, buffer_.stride, area);
}

PixelBuffer X11WindowServices::MakeBackBuffer(int width, int height) {
    // Kept so that UpdateNow and ResizeWindowBy use the current buffer.
    buffer_ = PosixWindowServices::MakeBackBuffer(width, height);
    return buffer_;
}

// ---- Pointer ----

void X11WindowServices::CaptureMouse() {
    if (!display_) return;
    // The window also takes the keyboard focus.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    const int grabbed = XGrabPointer(display_, window_, False,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // A grab another client already holds fails, and captured_ stays false.
    captured_ = grabbed == GrabSuccess;
}

void X11WindowServices::ReleaseMouse() {
    if (!captured_) return;
    captured_ = false;
    if (display_) XUngrabPointer(display_, CurrentTime);
}

void X11WindowServices::SetCursorShape(CursorShape shape) {
    if (!display_) return;
    XDefineCursor(display_, window_, shape == CursorShape::kResizeDiagonal ? diagonal_ : arrow_);
    XFlush(display_);
}

// ---- Modal input ----

int X11WindowServices::ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x, int y) {
    if (!display_) return -1;
    ReleaseMouse();
    int screenX = 0;
    int screenY = 0;
    Window child = None;
    // The menu is placed in root coordinates.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &screenX, &screenY,
                          &child);
    ++modalDepth_;
    int chosen = PopupMenuWindow::kDismissed;
    {
        PopupMenuWindow menu(display_, *this, items, false);
        chosen = menu.Run(screenX, screenY);
    }
    LeaveModal();
    // Any negative result, dismissal among them, becomes −1.
    return chosen >= 0 ? chosen : -1;
}

bool X11WindowServices::ChooseFile(FileAction action, std::string& path, std::string& folder,
                                   const std::string& extensions, const std::string& title) {
    if (!display_) {
        path.clear();
        return false;
    }
    ++modalDepth_;
    const FileChooser::Outcome outcome =
        FileChooser::Choose(*this, action, path, folder, extensions, TopLevel(), title);
    LeaveModal();
    // Shown after LeaveModal; when the window went meanwhile, ShowMessage returns at once.
    if (outcome == FileChooser::Outcome::kUnavailable) ShowMessage(kNoFileDialog, "File dialog", 0);
    return outcome == FileChooser::Outcome::kChosen;
}

int X11WindowServices::ShowMessage(const std::string& text, const std::string& caption, int type) {
    if (!display_) return 0;
    ++modalDepth_;
    bool answered = false;
    {
        MessageWindow message(display_, *this);
        answered = message.Run(text, caption, TopLevel(), (type & kMessageBoxTopmost) != 0);
    }
    LeaveModal();
    return answered ? kMessageAnswerOk : 0;
}

bool X11WindowServices::NextEvent(XEvent& event, int otherFd) {
    // The loop ends when the server stops, the editor is hidden, or the connection is closed.
    while (display_ && !server_->Stopping() && !hiding_) {
        if (XPending(display_)) {
            XNextEvent(display_, &event);
            if (!Hides(event)) return true;
            Hidden();
            return false;
        }
        if (XErrorTrap::ConnectionLost(display_)) {
            ConnectionLost();
            return false;
        }
        if (otherFd >= 0 && Readable(otherFd)) {
            // An empty event tells the modal loop that otherFd, not the display, is readable.
            event = XEvent{};
            return true;
        }
        XFlush(display_);
        // A false return from the wait ends the loop.
        if (!server_->WaitForInput(otherFd, 100)) return false;
    }
    return false;
}

void X11WindowServices::ServeElsewhere(XEvent& event) {
    // During a modal loop the editor's window still repaints, tracks its position and notices
    // destruction; its pointer and key events are dropped.
    const bool editorWindow = event.xany.window == window_ || event.xany.window == entryField_.Handle();
    if (!editorWindow) return;
    if (event.type == Expose || event.type == DestroyNotify || event.type == ConfigureNotify) {
        Dispatch(event);
    }
}

// ---- Value entry ----

bool X11WindowServices::OpenEntryField(const EntryField& field) {
    return display_ && entryField_.Open(display_, window_, field);
}

// ---- Events ----

void X11WindowServices::Serve(bool timerDue) {
    // Every queued event is handled before the tick, so the tick sees their effects.
    while (display_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        Dispatch(event);
    }
    if (display_ && XErrorTrap::ConnectionLost(display_)) {
        ConnectionLost();
        return;
    }
    if (timerDue && display_) Events().TimerTick();
    if (display_) XFlush(display_);
}

void X11WindowServices::Dispatch(XEvent& event) {
    // The entry field's window gets its own events first.
    if (entryField_.IsOpen() && event.xany.window == entryField_.Handle()) {
        entryField_.Serve(event);
        return;
    }
    if (Hides(event)) {
        Hidden();
        return;
    }
    if (event.xany.window != window_) return;
    switch (event.type) {
    case Expose:
        Invalidate({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                    event.xexpose.y + event.xexpose.height});
        // Expose rectangles are united until the last of a series (count 0), then painted once.
        if (event.xexpose.count == 0) UpdateNow();
        break;
    case ButtonPress:
        Pressed(event.xbutton);
        break;
    case ButtonRelease:
        Released(event.xbutton);
        break;
    case MotionNotify:
        // Queued motion is collapsed to the latest position, overwriting `event`.
        while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &event)) {
        }
        Events().PointerMoved(event.xmotion.x, event.xmotion.y, KeysOf(event.xmotion.state));
        break;
    case LeaveNotify:
        // Crossings from grabs are ignored, as is leaving while captured; each TrackMouseLeave
        // yields one report.
        if (event.xcrossing.mode != NotifyNormal || !trackingLeave_ || captured_) break;
        trackingLeave_ = false;
        Events().PointerLeftWindow();
        break;
    case KeyPress:
        KeyDown(event.xkey);
        break;
    case KeyRelease:
        // Releases go straight to the host; the editor never gets them.
        PassToTopLevel(event.xkey);
        break;
    case ConfigureNotify:  // the size is the editor's own; a report may be an old one
        // Example: a report at x = 40 while the editor is 800 wide gives left 40, right 840.
        placement_ = {event.xconfigure.x, event.xconfigure.y,
                      event.xconfigure.x + placement_.Width(), event.xconfigure.y + placement_.Height()};
        break;
    case DestroyNotify:
        WindowGone();
        break;
    default:
        break;
    }
}

void X11WindowServices::Pressed(const XButtonEvent& button) {
    IMouseKeys keys = KeysOf(button.state | MaskOf(button.button));
    if (button.button == Button4 || button.button == Button5) {
        Events().WheelTurned(button.x, button.y, keys, button.button == Button4 ? kWheelStep : -kWheelStep);
        return;
    }
    // Buttons above 5 are ignored.
    if (button.button > Button3) return;
    // A Button1 press the detector counts as a second click becomes DoubleClicked instead of a
    // press.
    if (button.button == Button1 && doubleClick_.Press(button.time, button.x, button.y)) {
        Events().DoubleClicked(button.x, button.y, keys);
        return;
    }
    // Another button breaks a double-click sequence.
    if (button.button != Button1) doubleClick_.Forget();
    Events().ButtonPressed(button.x, button.y, keys);
}

void X11WindowServices::Released(const XButtonEvent& button) {
    if (button.button > Button3) return;
    Events().ButtonReleased(button.x, button.y, KeysOf(button.state & ~MaskOf(button.button)));
}

// The editor's controls are offered the key first; whatever they leave goes to the host's
// top-level window, so that the host's keyboard shortcuts keep working over the editor.
void X11WindowServices::KeyDown(XKeyEvent& key) {
    // Keysym index 0 is the unshifted symbol; a virtual key of 0 goes straight to the host.
    const int virtualKey = VirtualKeyOf(XLookupKeysym(&key, 0));
    if (virtualKey != 0 && Events().KeyPressed(key.x, key.y, virtualKey)) return;
    PassToTopLevel(key);
}

void X11WindowServices::PassToTopLevel(XKeyEvent key) {
    const Window topLevel = TopLevel();
    if (!display_ || topLevel == None) return;
    key.window = topLevel;
    key.subwindow = None;
    XEvent event{};
    event.xkey = key;
    // XSendEvent marks the event as sent; the mask picks the top-level's selected key events,
    // propagating up.
    XSendEvent(display_, topLevel, True, key.type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

}  // namespace platform::x11
