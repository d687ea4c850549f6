#include "platform/x11/MessageWindow.h"

#include "platform/posix/CairoText.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <sstream>

namespace platform::x11 {

namespace {

constexpr int kMargin = 20;
constexpr int kLineHeight = 20;
constexpr int kTabStop = 48;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr IRgba kBackground{255, 240, 240, 240};
constexpr IRgba kButtonFace{255, 225, 225, 225};
constexpr IRgba kButtonFrame{255, 0, 120, 215};

ITextStyle TextStyle() {
    ITextStyle style;
    style.size = 15;
    style.alignment = kAlignLeft;
    return style;
}

int WidthOf(const std::string& text) {
    int width = 0;
    int height = 0;
    CairoText::Measure(TextStyle(), text, width, height);
    return width;
}

// Each tab moves on to the next tab stop, as a Windows message box lays out its text.
template <typename Segment>
int ForEachSegment(const std::string& line, Segment&& segment) {
    int x = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string piece = line.substr(start, tab == std::string::npos ? tab : tab - start);
        segment(x, piece);
        x += WidthOf(piece);
        if (tab == std::string::npos) return x;
        x = (x / kTabStop + 1) * kTabStop;
        start = tab + 1;
    }
}

}  // namespace

MessageWindow::MessageWindow(Display* display, ModalEvents& events)
    : display_(display), events_(events) {}

MessageWindow::~MessageWindow() {
    if (window_ == None) return;
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

void MessageWindow::Layout(const std::string& text) {
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
    int textWidth = 0;
    for (const std::string& line : lines_) {
        textWidth = std::max(textWidth, ForEachSegment(line, [](int, const std::string&) {}));
    }
    width_ = std::max(textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin);
    height_ = kMargin + int(lines_.size()) * kLineHeight + kMargin + kButtonHeight + kMargin;
}

IBounds MessageWindow::ButtonBounds() const {
    const int left = (width_ - kButtonWidth) / 2;
    const int top = height_ - kMargin - kButtonHeight;
    return {left, top, left + kButtonWidth, top + kButtonHeight};
}

void MessageWindow::Draw() {
    canvas_.Fill(kBackground, {0, 0, width_, height_});
    int top = kMargin;
    for (const std::string& line : lines_) {
        ForEachSegment(line, [&](int x, const std::string& piece) {
            canvas_.Text(TextStyle(), piece, {kMargin + x, top, width_, top + kLineHeight});
        });
        top += kLineHeight;
    }
    const IBounds button = ButtonBounds();
    canvas_.Fill(kButtonFrame, button);
    canvas_.Fill(buttonDown_ ? kBackground : kButtonFace,
                 {button.left + 1, button.top + 1, button.right - 1, button.bottom - 1});
    ITextStyle label = TextStyle();
    label.alignment = kAlignCentre;
    canvas_.Text(label, "OK", button);
    canvas_.CopyTo(display_, window_);
    XFlush(display_);
}

void MessageWindow::MarkAsDialog(const std::string& caption, Window owner, bool above) {
    XStoreName(display_, window_, caption.c_str());
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                    int(caption.size()));
    if (owner != None) XSetTransientForHint(display_, window_, owner);
    const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    if (above) {
        const Atom state = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&state), 1);
    }
    Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow, 1);
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width_;
    hints.min_height = hints.max_height = height_;
    XSetWMNormalHints(display_, window_, &hints);
}

bool MessageWindow::Run(const std::string& text, const std::string& caption, Window owner,
                        bool above) {
    Layout(text);
    int x = 0;
    int y = 0;
    if (owner != None) {
        XWindowAttributes attributes{};
        Window child = None;
        if (XGetWindowAttributes(display_, owner, &attributes)) {
            XTranslateCoordinates(display_, owner, DefaultRootWindow(display_),
                                  (attributes.width - width_) / 2, (attributes.height - height_) / 2,
                                  &x, &y, &child);
        }
    }
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            StructureNotifyMask | FocusChangeMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), std::max(x, 0), std::max(y, 0),
                            unsigned(width_), unsigned(height_), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWEventMask, &attributes);
    if (window_ == None) return false;
    MarkAsDialog(caption, owner, above);
    canvas_.Resize(width_, height_);
    XMapRaised(display_, window_);
    XFlush(display_);
    const Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XEvent event;
    while (events_.NextEvent(event)) {
        if (event.xany.window != window_) {
            events_.ServeElsewhere(event);
            continue;
        }
        switch (event.type) {
        case MapNotify:
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            break;
        case Expose:
            if (event.xexpose.count == 0) Draw();
            break;
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteWindow) return true;
            break;
        case KeyPress: {
            const KeySym symbol = XLookupKeysym(&event.xkey, 0);
            if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_Escape ||
                symbol == XK_space) {
                return true;
            }
            break;
        }
        case ButtonPress:
            buttonDown_ = event.xbutton.button == Button1 &&
                          ButtonBounds().Contains(event.xbutton.x, event.xbutton.y);
            Draw();
            break;
        case ButtonRelease:
            if (buttonDown_ && ButtonBounds().Contains(event.xbutton.x, event.xbutton.y)) return true;
            buttonDown_ = false;
            Draw();
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace platform::x11
