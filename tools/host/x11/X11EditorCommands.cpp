/*
 * Implements the host's window subcommands for a VST effect on X11: it opens the effect's editor
 * inside a top-level window on a connection of its own, keeps that window served, and reports on
 * it. Run picks the subcommand from the second word. Open creates and maps the window and passes
 * its XID with effEditOpen; every later wait goes through PumpUntil, which drains events in
 * ServeFrame, calls effEditIdle at idleHz_ and sleeps on the connection. Observe receives host
 * callbacks on any thread and leaves size requests in atomics that ServeFrame applies on the host
 * thread. An optional audio thread calls processReplacing during pumps, and EndWindow tears down
 * the window and the connection.
 */
#include "X11EditorCommands.h"

#include "../Dispatch.h"
#include "../HostCallback.h"
#include "../HostOutput.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Time the editor is served right after effEditOpen, before its size is reported.
constexpr int kOpenSettleMs = 400;
// Serving time after input, hide and show, so that their effects reach the editor before the next
// command.
constexpr int kInputSettleMs = 250;
// The longest Input waits for its steps before failing.
constexpr int kInputLimitMs = 60000;
// Upper bound for window pump: 10 minutes.
constexpr long kLongestPumpMs = 600000;
// Block size and rate of the audio thread: 1024 frames at 48 kHz gives one block every 21333 µs;
// eight input and eight output channels are passed whatever the effect declares.
constexpr int kFrames = 1024;
constexpr double kSampleRate = 48000.0;
constexpr int kMostChannels = 8;

// Prints the message as an error line and returns false, so callers can return it directly.
bool Fail(const std::string& message) {
    std::printf("error: %s\n", message.c_str());
    return false;
}

// Base 10, whole text only: "250" passes, while "" and "25ms" fail, as does any value outside
// low..high.
bool ParseCount(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Children in the order XQueryTree reports them, bottom of the stacking order first; empty when
// the query fails. The server's list is freed after it is copied.
std::vector<Window> Children(Display* display, Window window) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return {};
    std::vector<Window> found(children, children + count);
    if (children) XFree(children);
    return found;
}

// The handler a host puts in for its own connection.
int EndHostOnLostConnection(Display*) {
    std::printf("host: its own X connection was lost\n");
    // _Exit skips stdio flushing and exit handlers, so the line is flushed first; the exit status
    // is 3.
    std::fflush(stdout);
    std::_Exit(3);
}

// The lowest child of the window, which the commands below take as the editor's window; None when
// there is no child or the query fails.
Window FirstChild(Display* display, Window window) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    const Window child = count > 0 ? children[0] : None;
    if (children) XFree(children);
    return child;
}

}  // namespace

// The observer captures this, so the destructor removes it again.
X11EditorCommands::X11EditorCommands(HostCallback& host) : host_(host) {
    host_.SetObserver([this](vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                             void* ptr) { Observe(opcode, index, value, ptr); });
}

// The audio thread is joined first so it no longer calls the effect; then the observer is removed,
// and then the window and connection go.
X11EditorCommands::~X11EditorCommands() {
    StopProcessing();
    host_.SetObserver(nullptr);
    EndWindow();
}

std::string X11EditorCommands::Usage() const {
    return "  window open [idle=HZ|idle=never] [process] [refocus]  open the effect's editor in a\n"
           "      top-level X11 window (effEditOpen with its XID), call effEditIdle HZ times a\n"
           "      second (default 60) while waiting; process: processReplacing from an audio\n"
           "      thread; refocus: whenever the window gains the focus, give it to the editor's\n"
           "      window at the next effEditIdle\n"
           "  window close  effEditClose, then close the window\n"
           "  window lose  destroy the window without effEditClose, as some hosts do\n"
           "  window hide | show  unmap the window without effEditClose, map it again\n"
           "  window popups  the editor's menus, message windows and value fields that exist\n"
           "  window hands-off  never touch the X connection again (the X server may go away)\n"
           "  window io-handler install|check  put in the host's own X I/O error handler (it\n"
           "      reports the loss of a connection and ends the host with 3); tell whether it is\n"
           "      the one in place\n"
           "  window pump <ms>  serve the window for a while\n"
           "  window rate <hz>|never  change the effEditIdle rate\n"
           "  window input <step>...  real input through XTEST (steps: see XTestInputDriver.h)\n"
           "  window size | screen-area | topmost  the host window and the editor in it\n"
           "  window longest-run <y>  the longest run of dark pixels on a row of the editor\n"
           "  window midi-log  the MIDI received since the last log, with arrival times\n"
           "  window mark <text>  print the text (a marker for a driving script)\n";
}

bool X11EditorCommands::Run(const Arguments& words, vst::AEffect* effect) {
    // An effect other than the one the editor was opened for, or none, ends the window without
    // effEditClose.
    if (frame_ != None && effect != effect_) EndWindow();  // its effect was closed
    const std::string command = words.size() > 1 ? words[1] : "";
    // The subcommand's own arguments; the min keeps the iterator valid when fewer than two words
    // are given.
    const Arguments args(words.begin() + std::min<std::size_t>(words.size(), 2), words.end());
    if (command == "mark") {
        std::printf("mark: %s\n", args.empty() ? "" : args[0].c_str());
        return true;
    }
    if (command == "midi-log") return PrintMidiLog();
    if (command == "io-handler") return IoHandler(args);
    if (command == "open") return effect ? Open(*effect, args) : Fail("window open needs an open effect");
    // From here on a window must be open. close, rate and pump still work after hands-off, and
    // every command after the hands-off check needs the connection.
    if (frame_ == None) return Fail("usage:\n" + Usage() + "(window " + command + " needs an open editor)");
    if (command == "close") return Close(true);
    if (command == "rate") return Rate(args);
    if (command == "pump") return Pump(args);
    if (handsOff_) return Fail("window " + command + " needs the X connection, and the host let it go");
    if (command == "lose") return Close(false);
    if (command == "hide") return Show(false);
    if (command == "show") return Show(true);
    if (command == "popups") return Popups();
    if (command == "hands-off") return HandsOff();
    if (command == "input") return Input(args);
    if (command == "size") return Size();
    if (command == "screen-area") return ScreenArea();
    if (command == "topmost") return Topmost();
    if (command == "longest-run") return LongestRun(args);
    return Fail("usage:\n" + Usage());
}

// never stores 0, meaning no effEditIdle calls; otherwise the rate is 1 to 1000 Hz. A rejected
// word leaves idleHz_ as it was.
bool X11EditorCommands::ParseRate(const std::string& word) {
    long hz = 0;
    if (word == "never") {
        idleHz_ = 0;
        return true;
    }
    if (!ParseCount(word, 1, 1000, hz)) return false;
    idleHz_ = int(hz);
    return true;
}

bool X11EditorCommands::Rate(const Arguments& args) {
    if (args.size() != 1 || !ParseRate(args[0])) return Fail("usage: window rate <hz>|never");
    std::printf("window rate: %s\n", args[0].c_str());
    return true;
}


// Maps the host's top-level window and waits until it is shown. A window manager that is still
// starting may drop the first request, so the window is mapped again every second; ten seconds
// without it is a failure rather than a hang.
bool X11EditorCommands::MapFrameAndWait() {
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    auto mapAgain = Clock::now();
    while (Clock::now() < giveUp) {
        if (Clock::now() >= mapAgain) {
            XMapWindow(display_, frame_);
            XFlush(display_);
            mapAgain = Clock::now() + std::chrono::seconds(1);
        }
        // Other structure events found here are consumed.
        for (XEvent event; XCheckWindowEvent(display_, frame_, StructureNotifyMask, &event);) {
            if (event.type == MapNotify) return true;
        }
        // Waits up to 100 ms for the connection to have data, so a MapNotify is seen without
        // spinning.
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, 100);
    }
    return false;
}
bool X11EditorCommands::Open(vst::AEffect& effect, const Arguments& args) {
    if (frame_ != None) return Fail("the editor is already open");
    // Options go back to their defaults on every open; an idle= word with a bad rate falls through
    // to the usage error.
    processes_ = refocus_ = refocusDue_ = handsOff_ = false;
    idleHz_ = 60;
    for (const std::string& word : args) {
        if (word == "process") processes_ = true;
        else if (word == "refocus") refocus_ = true;
        else if (word.rfind("idle=", 0) == 0 && ParseRate(word.substr(5))) continue;
        else return Fail("usage: window open [idle=HZ|idle=never] [process] [refocus]");
    }
    // A connection left from an earlier open is reused.
    if (!display_) display_ = XOpenDisplay(nullptr);
    if (!display_) return Fail("no X display");
    // Used when effEditGetRect gives no rectangle.
    int width = 400, height = 362;
    vst::ERect* rect = nullptr;
    if (Dispatch(effect, vst::effEditGetRect, 0, 0, &rect) && rect) {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
    const int screen = DefaultScreen(display_);
    frame_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 60, 60, unsigned(width),
                                 unsigned(height), 0, BlackPixel(display_, screen),
                                 BlackPixel(display_, screen));
    XStoreName(display_, frame_, "Morvane host");
    // At the screen's top-left corner, so that a drag far out of the editor stays on the screen.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = hints.y = 60;
    XSetWMNormalHints(display_, frame_, &hints);
    // Focus events are selected only with refocus; key events are selected so that ServeFrame can
    // print the keys the host window itself receives.
    XSelectInput(display_, frame_,
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | (refocus_ ? FocusChangeMask : 0));
    if (!MapFrameAndWait()) {
        EndWindow();
        return Fail("the host's window was never shown");
    }
    // effect_ and hostThread_ are set before effEditOpen, so callbacks made during it are compared
    // against the right thread and pumping can find the effect.
    effect_ = &effect;
    hostThread_ = std::this_thread::get_id();
    const vst::VstIntPtr answer =
        Dispatch(effect, vst::effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(frame_)));
    // A zero answer counts as refusal and removes the window again.
    if (!answer) {
        EndWindow();
        return Fail("effEditOpen answered " + FormatAnswer(answer));
    }
    nextIdle_ = Clock::now();
    StartProcessing();
    // The editor gets kOpenSettleMs of events and idle calls, with the audio thread running if it
    // was asked for, before its size is printed.
    PumpUntil(Clock::now() + std::chrono::milliseconds(kOpenSettleMs));
    StopProcessing();
    std::printf("window open: effEditOpen answered %s, idle %s\n", FormatAnswer(answer).c_str(),
                idleHz_ ? (std::to_string(idleHz_) + " Hz").c_str() : "never");
    return Size();
}

bool X11EditorCommands::Close(bool withEffEditClose) {
    if (withEffEditClose) {
        // The editor is closed while its window still exists; EndWindow then destroys the window.
        Dispatch(*effect_, vst::effEditClose);
    } else {
        // Without effEditClose the window is destroyed first, and the editor keeps getting idle
        // calls for 200 ms against a window that is gone; frame_ is None, so EndWindow does not
        // destroy it twice.
        XDestroyWindow(display_, frame_);
        XSync(display_, False);
        frame_ = None;
        PumpUntil(Clock::now() + std::chrono::milliseconds(200));
    }
    EndWindow();
    std::printf("window %s: done\n", withEffEditClose ? "close" : "lose");
    return true;
}

bool X11EditorCommands::Show(bool shown) {
    if (shown) {
        if (!MapFrameAndWait()) return Fail("the host's window was not shown again");
    } else {
        // XSync makes the unmap reach the server before the pump starts.
        XUnmapWindow(display_, frame_);
        XSync(display_, False);
    }
    PumpUntil(Clock::now() + std::chrono::milliseconds(kInputSettleMs));
    std::printf("window %s: done\n", shown ? "show" : "hide");
    return true;
}

// Menus are override-redirect windows named "Morvane menu"; message windows are transient for
// the host's window (inside a window manager's frame); value fields are the editor's children.
bool X11EditorCommands::Popups() {
    int menus = 0;
    int messages = 0;
    // Counts one window: unmapped ones are skipped, one transient for the host's window is a
    // message window, and an override-redirect one with the menu name is a menu. The fetched name
    // is freed whether or not it matched.
    const auto count = [&](Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state == IsUnmapped) return;
        Window owner = None;
        if (XGetTransientForHint(display_, window, &owner) && owner == frame_) ++messages;
        char* name = nullptr;
        if (attributes.override_redirect && XFetchName(display_, window, &name) && name &&
            std::string(name) == "Morvane menu") {
            ++menus;
        }
        if (name) XFree(name);
    };
    // Top-level windows and their direct children are both checked, because a window manager's
    // frame puts the client window one level down.
    const std::vector<Window> topLevels = Children(display_, DefaultRootWindow(display_));
    for (Window window : topLevels) {
        count(window);
        for (Window inner : Children(display_, window)) count(inner);
    }
    const Window editor = FirstChild(display_, frame_);
    // Value fields are the editor window's direct children.
    const std::size_t fields = editor == None ? 0 : Children(display_, editor).size();
    std::printf("window popups: %d menus, %d message windows, %zu value fields\n", menus, messages, fields);
    return true;
}

bool X11EditorCommands::IoHandler(const Arguments& args) {
    if (args.size() == 1 && args[0] == "install") {
        XSetIOErrorHandler(&EndHostOnLostConnection);
        std::printf("window io-handler: installed\n");
        return true;
    }
    if (args.size() != 1 || args[0] != "check") return Fail("usage: window io-handler install|check");
    // Xlib has no call that only reads the handler, so it is read by setting the default and then
    // put straight back.
    const XIOErrorHandler current = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(current);
    std::printf("window io-handler: %s\n", current == &EndHostOnLostConnection ? "the host's" : "another");
    return true;
}

bool X11EditorCommands::HandsOff() {
    // Only a flag: from here on ServeFrame, focus giving and the connection poll leave the display
    // alone, and EndWindow drops it without closing it.
    handsOff_ = true;
    std::printf("window hands-off: the host no longer uses its X connection\n");
    return true;
}

void X11EditorCommands::EndWindow() {
    if (handsOff_) {  // the connection may be dead; it is let go with the process
        display_ = nullptr;
        handsOff_ = false;
    }
    // With no window or no connection each step is skipped, so a repeated call only resets the
    // members.
    if (display_ && frame_ != None) XDestroyWindow(display_, frame_);
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    frame_ = None;
    effect_ = nullptr;
}

bool X11EditorCommands::Pump(const Arguments& args) {
    long ms = 0;
    // The block count restarts for each pump and is printed only when the audio thread is in use.
    if (args.size() != 1 || !ParseCount(args[0], 0, kLongestPumpMs, ms)) return Fail("usage: window pump <ms>");
    blocksProcessed_ = 0;
    StartProcessing();
    PumpUntil(Clock::now() + std::chrono::milliseconds(ms));
    StopProcessing();
    if (processes_) std::printf("window pump: %ld blocks processed\n", blocksProcessed_.load());
    return true;
}

bool X11EditorCommands::Input(const Arguments& args) {
    std::string error;
    if (args.empty()) return Fail("usage: window input <step>...");
    std::vector<InputStep> steps;
    // Steps are checked before any input is sent or the audio thread starts.
    if (!XTestInputDriver::Check(args, steps, error)) return Fail(error);
    StartProcessing();
    input_.Start(std::move(steps), frame_);
    const auto limit = Clock::now() + std::chrono::milliseconds(kInputLimitMs);
    while (input_.Busy() && Clock::now() < limit) PumpUntil(Clock::now() + std::chrono::milliseconds(5));
    const bool finished = !input_.Busy();
    // After a timeout the driver is still busy, so its findings and error are not read.
    if (finished) PumpUntil(Clock::now() + std::chrono::milliseconds(kInputSettleMs));
    StopProcessing();
    if (!finished) return Fail("the input did not finish within a minute");
    // Findings are printed before a failure, so a failing step still shows what earlier read steps
    // found.
    for (const std::string& finding : input_.Findings()) std::printf("%s\n", finding.c_str());
    if (!input_.Error().empty()) return Fail(input_.Error());
    std::printf("window input: done\n");
    return true;
}

bool X11EditorCommands::Size() {
    // Value-initialized, so the editor reads 0x0 when the host window has no child.
    XWindowAttributes frame{}, editor{};
    XGetWindowAttributes(display_, frame_, &frame);
    const Window child = FirstChild(display_, frame_);
    if (child != None) XGetWindowAttributes(display_, child, &editor);
    std::printf("window size: host %dx%d, editor %dx%d\n", frame.width, frame.height, editor.width,
                editor.height);
    return true;
}

bool X11EditorCommands::ScreenArea() {
    XWindowAttributes frame{};
    XGetWindowAttributes(display_, frame_, &frame);
    int x = 0, y = 0;
    Window child = None;
    // The host window's origin in root coordinates, printed as WxH+X+Y, for example
    // 400x362+100+80.
    XTranslateCoordinates(display_, frame_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    std::printf("window screen-area: %dx%d+%d+%d\n", frame.width, frame.height, x, y);
    return true;
}

bool X11EditorCommands::Topmost() {
    const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 64 atoms of the window's _NET_WM_STATE; with format 32, Xlib returns them as
    // an array of long, which matches Atom.
    if (XGetWindowProperty(display_, frame_, XInternAtom(display_, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || states[i] == above;
    }
    if (data) XFree(data);
    std::printf("window topmost: %s\n", found ? "yes" : "no");
    return true;
}

bool X11EditorCommands::LongestRun(const Arguments& args) {
    const Window editor = FirstChild(display_, frame_);
    XWindowAttributes attributes{};
    long row = 0;
    // The row must lie inside the editor, so the upper bound comes from its height; no editor or a
    // bad row gives the usage error.
    if (editor == None || !XGetWindowAttributes(display_, editor, &attributes) || args.size() != 1 ||
        !ParseCount(args[0], 0, attributes.height - 1, row)) {
        return Fail("usage: window longest-run <y inside the editor>");
    }
    XImage* image = XGetImage(display_, editor, 0, int(row), unsigned(attributes.width), 1, AllPlanes, ZPixmap);
    if (!image) return Fail("the editor's pixels cannot be read");
    int bestStart = -1, bestLength = 0, start = -1;
    for (int x = 0; x <= attributes.width; ++x) {
        // The position one past the right edge is read as white, so a dark run that reaches the
        // edge is still closed and measured.
        const unsigned long pixel = x < attributes.width ? XGetPixel(image, x, 0) : 0xFFFFFF;
        // Dark means the three 8-bit fields of the pixel add up to less than 384: 0x404040 sums to
        // 192 and is dark, while 0x808080 sums to 384 and is not.
        const bool dark = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 128;
        if (dark && start < 0) start = x;
        if (!dark && start >= 0) {
            // Only a strictly longer run replaces the best, so among equal runs the leftmost is
            // kept. Example: dark pixels at 10..19 and 30..34 print 10-19.
            if (x - start > bestLength) {
                bestStart = start;
                bestLength = x - start;
            }
            start = -1;
        }
    }
    XDestroyImage(image);
    if (bestStart < 0) return Fail("no dark pixels on row " + std::to_string(row));
    std::printf("window longest-run y=%ld: %d-%d\n", row, bestStart, bestStart + bestLength - 1);
    return true;
}

bool X11EditorCommands::PrintMidiLog() {
    midiLog_.Print("window", input_.LastPress());
    // Reading the count of off-thread size requests also clears it, so each log covers only the
    // time since the previous one.
    if (foreignSizeRequests_.exchange(0) > 0) {
        std::printf("window: audioMasterSizeWindow came on a thread other than the host's\n");
    }
    return true;
}

// Any thread: the module calls the host from the editor's thread, the host's or the audio one.
void X11EditorCommands::Observe(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr) {
    // Only the latest size request is kept until ServeFrame applies it; a request from any thread
    // other than the one that ran effEditOpen is counted.
    if (opcode == vst::audioMasterSizeWindow) {
        if (std::this_thread::get_id() != hostThread_) ++foreignSizeRequests_;
        pendingWidth_ = int(index);
        pendingHeight_ = int(value);
    } else if (opcode == vst::audioMasterProcessEvents && ptr) {
        midiLog_.Record(*static_cast<const vst::VstEvents*>(ptr));
    }
}

void X11EditorCommands::ServeFrame() {
    if (handsOff_) return;
    // Drains every pending event; a FocusIn may schedule a refocus, and key events on the host
    // window are printed with the keysym of their unshifted level.
    while (display_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == FocusIn) NoteFocus(event.xfocus);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const KeySym symbol = XLookupKeysym(&event.xkey, 0);
        const char* name = XKeysymToString(symbol);
        std::printf("host window: key %s %s\n", event.type == KeyPress ? "down" : "up", name ? name : "?");
    }
    // Taking the size with exchange(0) applies each request once, and both parts must be positive.
    const int width = pendingWidth_.exchange(0);
    const int height = pendingHeight_.exchange(0);
    if (display_ && frame_ != None && width > 0 && height > 0) {
        XResizeWindow(display_, frame_, unsigned(width), unsigned(height));
        XSync(display_, False);
    }
}

// The focus came to the host's window itself or into it from elsewhere.
void X11EditorCommands::NoteFocus(const XFocusChangeEvent& focus) {
    // Grab and ungrab changes, and focus that only follows the pointer, do not count; the focus
    // must come to the host's window itself.
    if (!refocus_ || focus.window != frame_ || focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return;
    if (focus.detail == NotifyPointer || focus.detail == NotifyPointerRoot || focus.detail == NotifyDetailNone) return;
    refocusDue_ = true;
}

void X11EditorCommands::GiveFocusToEditor() {
    // Runs once per noted FocusIn, and the flag is cleared even when the editor window is missing.
    if (!refocusDue_ || handsOff_) return;
    refocusDue_ = false;
    const Window editor = FirstChild(display_, frame_);
    if (editor == None) return;
    XSetInputFocus(display_, editor, RevertToParent, CurrentTime);
    XFlush(display_);
    std::printf("host window: focus given to the editor's window\n");
}

void X11EditorCommands::PumpUntil(Clock::time_point deadline) {
    for (;;) {
        ServeFrame();
        const Clock::time_point now = Clock::now();
        // The deadline is checked after the idle call, so even a deadline already past gets one
        // pass of events and one due idle call.
        if (idleHz_ > 0 && effect_ && now >= nextIdle_) {
            GiveFocusToEditor();
            Dispatch(*effect_, vst::effEditIdle);
            const auto period = std::chrono::microseconds(1000000 / idleHz_);
            // The schedule never falls behind the present: at 60 Hz (period 16666 µs), an idle
            // call 50 ms late is followed by one more call at once rather than a run of catch-up
            // calls.
            nextIdle_ = std::max(nextIdle_ + period, now);
            ServeFrame();
        }
        if (now >= deadline) return;
        auto until = deadline;
        if (idleHz_ > 0) until = std::min(until, nextIdle_);
        // Sleeps at most 5 ms and wakes early when the connection has data; with hands-off no
        // descriptor is watched, so poll only sleeps.
        const int waitMs = std::clamp(int(Milliseconds(until - Clock::now())), 0, 5);
        const bool watching = display_ && !handsOff_;
        pollfd watched{watching ? ConnectionNumber(display_) : -1, POLLIN, 0};
        poll(&watched, watching ? 1 : 0, waitMs);
    }
}

void X11EditorCommands::StartProcessing() {
    // Runs only with the process option and an open effect, and never starts a second thread.
    if (!processes_ || !effect_ || processing_.joinable()) return;
    processingStops_ = false;
    vst::AEffect* effect = effect_;
    processing_ = std::thread([this, effect] {
        std::vector<std::vector<float>> buffers(2 * kMostChannels, std::vector<float>(kFrames, 0.0f));
        std::vector<float*> inputs, outputs;
        for (int i = 0; i < kMostChannels; ++i) {
            inputs.push_back(buffers[std::size_t(i)].data());
            outputs.push_back(buffers[std::size_t(kMostChannels + i)].data());
        }
        // Deadlines accumulate from the start, so a late block does not shift the ones after it.
        const auto period = std::chrono::microseconds(std::int64_t(kFrames * 1e6 / kSampleRate));
        auto next = Clock::now();
        while (!processingStops_) {
            effect->processReplacing(effect, inputs.data(), outputs.data(), kFrames);
            ++blocksProcessed_;
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
}

void X11EditorCommands::StopProcessing() {
    // Needed before the effect goes away, because the thread calls processReplacing on it
    // directly.
    if (!processing_.joinable()) return;
    processingStops_ = true;
    processing_.join();
}
