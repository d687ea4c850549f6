/*
 * Shows a modal message box with an OK button as a top-level X window. Run lays the text out for
 * the screen size using CairoText measurements, centres the window over the owner and keeps it on
 * screen. It then marks the window as a fixed-size dialog and runs its own event loop through
 * ModalEvents until the box is dismissed. Events for other windows go to ServeElsewhere, so the
 * editor keeps working meanwhile. Draw repaints everything on each expose or button change.
 */
#include "platform/x11/MessageWindow.h"

#include "graphics/ValidUtf8.h"
#include "platform/posix/CairoText.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

namespace platform::x11 {

namespace {

using Layout = MessageLayout;
constexpr IRgba kBackground{255, 240, 240, 240};
constexpr IRgba kButtonFace{255, 225, 225, 225};
constexpr IRgba kButtonFrame{255, 0, 120, 215};

}  // namespace

MessageWindow::MessageWindow(Display* display, ModalEvents& events)
    : display_(display), events_(events) {}

// The window stays until the object goes, since Run leaves it open on return.
MessageWindow::~MessageWindow() {
    if (window_ == None) return;
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

void MessageWindow::Draw() {
    const int width = layout_->Width();
    canvas_.Fill(kBackground, {0, 0, width, layout_->Height()});
    // Lines are stacked kLineHeight apart, starting at the margin, and each is drawn in the
    // segments and x offsets the layout gives.
    int top = Layout::kMargin;
    for (const std::string& line : layout_->Lines()) {
        layout_->ForEachSegment(line, [&](int x, const std::string& piece) {
            canvas_.Text(Layout::TextStyle(), piece,
                         {Layout::kMargin + x, top, width - Layout::kMargin, top + Layout::kLineHeight});
        });
        top += Layout::kLineHeight;
    }
    const IBounds button = layout_->ButtonBounds();
    canvas_.Fill(kButtonFrame, button);
    // A pressed button shows the background colour inside its frame.
    canvas_.Fill(buttonDown_ ? kBackground : kButtonFace,
                 {button.left + 1, button.top + 1, button.right - 1, button.bottom - 1});
    ITextStyle label = Layout::TextStyle();
    label.alignment = kAlignCentre;
    canvas_.Text(label, "OK", button);
    canvas_.CopyTo(display_, window_);
    XFlush(display_);
}

void MessageWindow::MarkAsDialog(const std::string& caption, Window owner, bool above) {
    XStoreName(display_, window_, caption.c_str());
    // The window manager draws the title from this one, and takes only UTF-8 there.
    const std::string title = IsValidUtf8(caption) ? caption : WithReplacementCharacters(caption);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    int(title.size()));
    // Tied to the owner so the window manager keeps the box with the host's window.
    if (owner != None) XSetTransientForHint(display_, window_, owner);
    const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    if (above) {
        const Atom state = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&state), 1);
    }
    // With this protocol, the window manager's close button arrives as a ClientMessage, which Run
    // treats as a dismissal.
    Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow, 1);
    XSizeHints hints{};
    // Equal minimum and maximum sizes keep the window at the layout's size.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = layout_->Width();
    hints.min_height = hints.max_height = layout_->Height();
    XSetWMNormalHints(display_, window_, &hints);
}

bool MessageWindow::Run(const std::string& text, const std::string& caption, Window owner,
                        bool above) {
    const int screen = DefaultScreen(display_);
    // The layout gets the screen size and a measuring function that uses the same text style as
    // Draw.
    layout_.emplace(text, DisplayWidth(display_, screen), DisplayHeight(display_, screen),
                    [](const std::string& line) {
                        int width = 0;
                        int height = 0;
                        CairoText::Measure(Layout::TextStyle(), line, width, height);
                        return width;
                    });
    const int width = layout_->Width();
    const int height = layout_->Height();
    int x = 0;
    int y = 0;
    // The owner-relative offset that centres the box is translated to root coordinates. An owner
    // of 800 by 600 and a box of 300 by 100 gives (250, 250) inside the owner. If the owner's
    // attributes cannot be read, the box stays at (0, 0).
    if (owner != None) {
        XWindowAttributes attributes{};
        Window child = None;
        if (XGetWindowAttributes(display_, owner, &attributes)) {
            XTranslateCoordinates(display_, owner, DefaultRootWindow(display_),
                                  (attributes.width - width) / 2, (attributes.height - height) / 2,
                                  &x, &y, &child);
        }
    }
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            StructureNotifyMask | FocusChangeMask;
    // Kept on the screen, whatever the size and place of the host's window.
    x = std::clamp(x, 0, std::max(DisplayWidth(display_, screen) - width, 0));
    // With a screen 1920 wide, a box 300 wide and x at 1700, x becomes 1620.
    y = std::clamp(y, 0, std::max(DisplayHeight(display_, screen) - height, 0));
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWEventMask, &attributes);
    if (window_ == None) return false;
    MarkAsDialog(caption, owner, above);
    canvas_.Resize(width, height);
    XMapRaised(display_, window_);
    XFlush(display_);
    const Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XEvent event;
    // When the modal wait ends, the box closes and Run returns false.
    while (events_.NextEvent(event)) {
        if (event.xany.window != window_) {
            events_.ServeElsewhere(event);
            continue;
        }
        switch (event.type) {
        case MapNotify:
            // Focus is set only after the window is mapped, since X refuses focus on an unmapped
            // window.
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            break;
        case Expose:
            if (event.xexpose.count == 0) Draw();
            break;
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteWindow) return true;
            break;
        case KeyPress: {
            // Index 0 ignores the modifiers, so Return, keypad Enter, Escape and Space dismiss the
            // box whatever is held.
            const KeySym symbol = XLookupKeysym(&event.xkey, 0);
            if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_Escape ||
                symbol == XK_space) {
                return true;
            }
            break;
        }
        case ButtonPress:
            // Counts as pressed only for the first button inside OK.
            buttonDown_ = event.xbutton.button == Button1 &&
                          layout_->ButtonBounds().Contains(event.xbutton.x, event.xbutton.y);
            Draw();
            break;
        case ButtonRelease:
            // A release inside OK after a press inside it dismisses the box. Any other release
            // cancels the pressed look.
            if (buttonDown_ && layout_->ButtonBounds().Contains(event.xbutton.x, event.xbutton.y)) return true;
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
