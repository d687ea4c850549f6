/*
 * Drives the editor's window with input made by the X server through XTEST, on a worker thread
 * with its own X connection. Check parses words into InputStep values and rejects the verbs this
 * driver cannot perform. Start joins any earlier run, then launches Work, which runs the steps in
 * order and stops at the first failure. Each pointer step turns editor-relative coordinates into
 * screen coordinates through the frame's first child, then fakes motion, buttons or keys and
 * flushes. The host thread polls Busy and reads Error and Findings once it is false; LastPress is
 * guarded by a mutex.
 */
#include "XTestInputDriver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cctype>

#include <cstdio>
#include <cstdlib>

namespace {

// Pause after every step that falls through to the end of RunStep; the wait and window-search
// steps return before it.
constexpr int kStepPauseMs = 40;
// Upper bound on polling for wait-menu, wait-window and read-dialog, which look every 20 ms until
// then.
constexpr int kWaitLimitMs = 10000;

// The steps of the shared grammar that need what only another platform has.
bool Performs(const InputStep& step) { return step.verb != "read-menu" && step.verb != "wait-dialog"; }

// While the driver looks through other clients' windows, one may go away between the listing
// and the look: that error on the driver's connection is expected. Errors on any other
// connection go to the handler that was there before (the plugin's editor traps its own).
Display* searchingDisplay = nullptr;
// Set and cleared by WaitFor around each search; these globals are shared by every driver in the
// process.
XErrorHandler handlerBeforeSearch = nullptr;

// Returning 0 from an Xlib error handler makes Xlib drop the error, so a window destroyed between
// XQueryTree and XGetWindowAttributes does not end the search.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
    if (display == searchingDisplay) return 0;
    return handlerBeforeSearch ? handlerBeforeSearch(display, error) : 0;
}

}  // namespace

// The worker uses this object's members, so it must finish before they are destroyed.
XTestInputDriver::~XTestInputDriver() {
    if (worker_.joinable()) worker_.join();
}

// Rejects a step that parses but needs another platform. The error names it by the word at the
// same index as the step.
bool XTestInputDriver::Check(const std::vector<std::string>& words, std::vector<InputStep>& steps,
                             std::string& error) {
    if (!InputStep::ParseAll(words, steps, error)) return false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!Performs(steps[i])) {
            error = "unknown step " + words[i];
            return false;
        }
    }
    return true;
}

// The previous worker writes error_ and findings_, so it is joined before they are cleared. busy_
// is set before the thread starts, so a Busy() call right after Start already sees true.
void XTestInputDriver::Start(std::vector<InputStep> steps, Window frame) {
    if (worker_.joinable()) worker_.join();
    frame_ = frame;
    error_.clear();
    findings_.clear();
    busy_ = true;
    worker_ = std::thread([this, steps = std::move(steps)]() mutable { Work(std::move(steps)); });
}

// The worker writes lastPress_ while the host thread reads it here, so both sides take
// pressMutex_.
XTestInputDriver::Clock::time_point XTestInputDriver::LastPress() const {
    std::lock_guard<std::mutex> guard(pressMutex_);
    return lastPress_;
}

// XOpenDisplay runs on the worker, so every Xlib call of a run uses this connection, never the
// host's. A step that set no message of its own gets a generic "step VERB failed".
void XTestInputDriver::Work(std::vector<InputStep> steps) {
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        error_ = "no display with the XTEST extension";
    } else {
        for (const InputStep& step : steps) {
            if (!RunStep(step)) {
                if (error_.empty()) error_ = "step " + step.verb + " failed";
                break;
            }
        }
    }
    // busy_ is cleared last, after the connection is closed, so a host that sees Busy() false
    // reads the final error_ and findings_.
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    busy_ = false;
}

// Without XFlush the faked events could stay in Xlib's buffer through the sleep, and the pause
// would not separate them from the next ones.
void XTestInputDriver::Settle(int ms) {
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The editor is the first child of the host's frame window.
bool XTestInputDriver::Point(int x, int y, int& screenX, int& screenY) {
    // XQueryTree lists children from the bottom of the stacking order upward, so children[0] is
    // the lowest child. XFree releases the list on every path before returning.
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, frame_, &root, &parent, &children, &count)) return false;
    const Window editor = count > 0 ? children[0] : None;
    if (children) XFree(children);
    if (editor == None) {
        error_ = "the host's window holds no editor window";
        return false;
    }
    // Turns editor-relative (x, y) into root coordinates, which XTestFakeMotionEvent expects.
    Window child = None;
    return XTranslateCoordinates(display_, editor, DefaultRootWindow(display_), x, y, &screenX,
                                 &screenY, &child);
}

void XTestInputDriver::MoveTo(int screenX, int screenY) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), screenX, screenY, CurrentTime);
    Settle(10);
}

// The time is taken before the press goes out: the editor may answer before XFlush returns.
void XTestInputDriver::Button(unsigned button, bool down) {
    if (down) {
        std::lock_guard<std::mutex> guard(pressMutex_);
        lastPress_ = Clock::now();
    }
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XFlush(display_);
}

void XTestInputDriver::Click(unsigned button, int x, int y) {
    MoveTo(x, y);
    Button(button, true);
    Settle(20);
    Button(button, false);
}

// Any step with two or more numbers treats the first two as editor coordinates and fails if they
// cannot be mapped. "wait" is exempt because its number is a duration.
bool XTestInputDriver::RunStep(const InputStep& step) {
    const std::string& name = step.verb;
    const std::string& argument = step.text;
    const std::vector<int>& n = step.numbers;
    int sx = 0, sy = 0;
    const bool pointed = n.size() >= 2 && Point(n[0], n[1], sx, sy);
    if (n.size() >= 2 && name != "wait" && !pointed) return false;
    if (name == "move") {
        MoveTo(sx, sy);
    } else if (name == "down" || name == "up") {
        MoveTo(sx, sy);
        Button(Button1, name == "down");
    } else if (name == "click" || name == "rclick") {
        Click(name == "click" ? Button1 : Button3, sx, sy);
    } else if (name == "dblclick") {
        Click(Button1, sx, sy);
        Settle(60);
        Click(Button1, sx, sy);
    } else if (name == "drag") {
        // Moves in `moves` equal steps, 8 by default and at least 1. With sx=100, ex=180 and 8
        // moves the pointer visits 110, 120, … 180, and the last move lands exactly on the end
        // point.
        int ex = 0, ey = 0;
        if (!Point(n[2], n[3], ex, ey)) return false;
        const int moves = n.size() > 4 ? std::max(n[4], 1) : 8;
        MoveTo(sx, sy);
        Button(Button1, true);
        Settle(20);
        for (int i = 1; i <= moves; ++i) {
            MoveTo(sx + (ex - sx) * i / moves, sy + (ey - sy) * i / moves);
            Settle(15);
        }
        Button(Button1, false);
    } else if (name == "wheel" || name == "ctrl-wheel" || name == "shift-wheel") {
        // Holds the left Control or left Shift key around the wheel clicks. With no modifier the
        // keycode stays 0 and no key is pressed.
        const KeySym modifier = name == "ctrl-wheel" ? XK_Control_L : name == "shift-wheel" ? XK_Shift_L : NoSymbol;
        const KeyCode code = modifier != NoSymbol ? XKeysymToKeycode(display_, modifier) : 0;
        MoveTo(sx, sy);
        if (code) XTestFakeKeyEvent(display_, code, True, CurrentTime);
        // The sign of the third number picks the wheel button: 3 gives three Button4 clicks and -3
        // gives three Button5 clicks. 0 gives none.
        for (int i = 0; i < std::abs(n[2]); ++i) Click(n[2] > 0 ? Button4 : Button5, sx, sy);
        if (code) XTestFakeKeyEvent(display_, code, False, CurrentTime);
    } else if (name == "key") {
        if (!Key(argument)) return false;
    } else if (name == "type") {
        if (!Type(argument)) return false;
    } else if (name == "paste") {
        if (!Paste(argument)) return false;
    } else if (name == "wait") {
        // Returns early, so a wait adds no kStepPauseMs of its own.
        Settle(n.empty() ? 0 : n[0]);
        return true;
    } else if (name == "wait-menu") {
        Window menu = None;
        return WaitFor(&XTestInputDriver::IsMenu, "", menu);
    } else if (name == "wait-window") {
        Window window = None;
        return WaitFor(&XTestInputDriver::HasTitle, argument, window);
    } else if (name == "read-dialog") {
        return ReadDialog();
    }
    Settle(kStepPauseMs);
    return true;
}

// A "ctrl+" prefix is stripped and held as left Control; the rest must be an X keysym name with a
// keycode on this keyboard.
bool XTestInputDriver::Key(const std::string& name) {
    std::string keyName = name;
    const bool ctrl = keyName.rfind("ctrl+", 0) == 0;
    if (ctrl) keyName = keyName.substr(5);
    const KeySym symbol = XStringToKeysym(keyName.c_str());
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display_, symbol) : 0;
    if (code == 0) {
        error_ = "no key called " + name;
        return false;
    }
    // Shift is held only when the keysym is not on the key's unshifted level but is on its shifted
    // one. For "A", which shares a key with "a", this gives true.
    const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol &&
                       XkbKeycodeToKeysym(display_, code, 0, 1) == symbol;
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode shiftKey = XKeysymToKeycode(display_, XK_Shift_L);
    // Modifiers go down before the key and come up after it, in reverse order.
    if (ctrl) XTestFakeKeyEvent(display_, control, True, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shiftKey, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(display_, control, False, CurrentTime);
    Settle(15);
    return true;
}

// Letters and digits go through as themselves. Six punctuation characters use their keysym names.
// Any other byte becomes a "U" plus four hex digits name, so '@' becomes "U0040". Each byte is
// typed separately.
bool XTestInputDriver::Type(const std::string& text) {
    for (unsigned char character : text) {
        char name[16];
        std::snprintf(name, sizeof name, "U%04X", character);
        const char* named = character == '-' ? "minus" : character == '.' ? "period"
                          : character == '/' ? "slash" : character == '+' ? "plus"
                          : character == ' ' ? "space" : character == '_' ? "underscore" : nullptr;
        std::string keyName = named ? named : std::string(1, char(character));
        if (!named && !std::isalnum(character)) keyName = name;
        if (!Key(keyName)) return false;
    }
    return true;
}

// The driver owns the clipboard for a moment and answers the editor's request for it.
bool XTestInputDriver::Paste(const std::string& text) {
    // A 1×1 unmapped window owns CLIPBOARD, so the editor's paste request comes back to this
    // connection as a SelectionRequest.
    const Window owner = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XSetSelectionOwner(display_, clipboard, owner, CurrentTime);
    if (!Key("ctrl+v")) return false;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    bool answered = false;
    // Polls every 5 ms for up to 3 seconds. A request may be taken from any window of this
    // connection if none is queued for the owner.
    while (!answered && Clock::now() < deadline) {
        XEvent event;
        if (!XCheckTypedWindowEvent(display_, owner, SelectionRequest, &event) &&
            !XCheckTypedEvent(display_, SelectionRequest, &event)) {
            Settle(5);
            continue;
        }
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // Property None refuses the request. Targets other than UTF8_STRING and STRING are refused
        // this way, and the loop keeps waiting for a text request.
        reply.xselection.property = None;
        if (request.target == utf8 || request.target == XA_STRING) {
            XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                            int(text.size()));
            reply.xselection.property = request.property;
            answered = true;
        }
        XSendEvent(display_, request.requestor, False, 0, &reply);
        XFlush(display_);
    }
    // The pause leaves the editor time to read the property before the owner window is destroyed.
    Settle(100);
    XDestroyWindow(display_, owner);
    if (!answered) error_ = "nobody asked for the pasted text";
    return answered;
}

// A menu must be viewable, have override_redirect set so the window manager leaves it unframed,
// and carry exactly the expected window name.
bool XTestInputDriver::IsMenu(Window window, const std::string&) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    char* name = nullptr;
    const bool named = XFetchName(display_, window, &name) && name && std::string(name) == "Morvane menu";
    if (name) XFree(name);
    return named && attributes.override_redirect && attributes.map_state == IsViewable;
}

// A substring match on WM_NAME, checked only for viewable windows.
bool XTestInputDriver::HasTitle(Window window, const std::string& title) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return false;
    XTextProperty property{};
    bool found = false;
    if (XGetWMName(display_, window, &property) && property.value) {
        found = std::string(reinterpret_cast<char*>(property.value)).find(title) != std::string::npos;
        XFree(property.value);
    }
    return found;
}

// Looks among the root's children and their children (window-manager frames hold clients).
bool XTestInputDriver::WaitFor(bool (XTestInputDriver::*found)(Window, const std::string&),
                               const std::string& what, Window& window) {
    // searchingDisplay is set before the handler is installed, so the handler never sees it unset.
    searchingDisplay = display_;
    handlerBeforeSearch = XSetErrorHandler(&IgnoreVanishedWindows);
    const bool appeared = Search(found, what, window);
    // XSync makes errors from requests still in flight arrive while the ignoring handler is still
    // installed.
    XSync(display_, False);
    const XErrorHandler current = XSetErrorHandler(handlerBeforeSearch);
    // XSetErrorHandler returns the handler it replaced. If that is not ours, someone installed one
    // during the search, and theirs is put back.
    if (current != &IgnoreVanishedWindows) XSetErrorHandler(current);  // someone came after us: keep theirs
    searchingDisplay = nullptr;
    return appeared;
}

// Each pass checks the root's children and, for one that does not match, its own children, then
// stops at the first match. The out parameter must start as None, or the loops do not run.
bool XTestInputDriver::Search(bool (XTestInputDriver::*found)(Window, const std::string&), const std::string& what,
                              Window& window) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (Clock::now() < deadline) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && window == None; ++i) {
            if ((this->*found)(children[i], what)) window = children[i];
            Window* inner = nullptr;
            unsigned innerCount = 0;
            if (window == None && XQueryTree(display_, children[i], &root, &parent, &inner, &innerCount)) {
                for (unsigned j = 0; j < innerCount && window == None; ++j) {
                    if ((this->*found)(inner[j], what)) window = inner[j];
                }
                if (inner) XFree(inner);
            }
        }
        if (children) XFree(children);
        if (window != None) {
            // A found window gets a 150 ms pause before the step reports success.
            Settle(150);
            return true;
        }
        Settle(20);
    }
    error_ = what.empty() ? "no menu appeared" : "no window titled " + what + " appeared";
    return false;
}

// Walks the root's children and their children, as Search does, until a viewable window whose
// WM_TRANSIENT_FOR is the host's frame appears or kWaitLimitMs passes.
bool XTestInputDriver::ReadDialog() {
    Window dialog = None;
    // The editor's message window is a dialog transient for the host's frame window.
    const auto isMessage = [this](Window window) {
        Window owner = None;
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.map_state == IsViewable && XGetTransientForHint(display_, window, &owner) &&
               owner == frame_;
    };
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (dialog == None && Clock::now() < deadline) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && dialog == None; ++i) {
            if (isMessage(children[i])) dialog = children[i];
            Window* inner = nullptr;
            unsigned innerCount = 0;
            if (dialog == None && XQueryTree(display_, children[i], &root, &parent, &inner, &innerCount)) {
                for (unsigned j = 0; j < innerCount && dialog == None; ++j) {
                    if (isMessage(inner[j])) dialog = inner[j];
                }
                if (inner) XFree(inner);
            }
        }
        if (children) XFree(children);
        if (dialog == None) Settle(20);
    }
    if (dialog == None) {
        error_ = "no message window transient for the host's window appeared";
        return false;
    }
    XTextProperty property{};
    std::string caption;
    if (XGetWMName(display_, dialog, &property) && property.value) {
        caption = reinterpret_cast<char*>(property.value);
        XFree(property.value);
    }
    // A window without WM_NAME gives an empty caption instead of a failure.
    findings_.push_back("dialog caption: " + caption);
    findings_.push_back("dialog owner: the host's window");
    // The size and pixel count are read 150 ms after the dialog is found.
    Settle(150);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, dialog, &attributes)) {
        findings_.push_back("dialog size: " + std::to_string(attributes.width) + "x" +
                            std::to_string(attributes.height) + ", " +
                            std::to_string(DarkPixels(dialog, attributes.width, attributes.height)) +
                            " dark pixels");
    }
    return true;
}

// Text and the button's frame are dark; the message window's background is light. Only the
// part on the screen can be read (a window that grew past it is read in part).
int XTestInputDriver::DarkPixels(Window window, int width, int height) {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    const int screen = DefaultScreen(display_);
    width = std::min(width, DisplayWidth(display_, screen) - std::max(x, 0));
    height = std::min(height, DisplayHeight(display_, screen) - std::max(y, 0));
    if (x < 0 || y < 0 || width <= 0 || height <= 0) return 0;
    XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    int dark = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sums the bytes at bits 16, 8 and 0 and counts the pixel as dark below 384. 0x404040
            // sums to 192 and is dark; 0xC0C0C0 sums to 576 and is not.
            const unsigned long pixel = XGetPixel(image, x, y);
            dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 128;
        }
    }
    XDestroyImage(image);
    return dark;
}
