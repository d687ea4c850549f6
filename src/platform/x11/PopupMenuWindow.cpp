/*
 * Runs one modal popup menu and, through Choose, its submenus as nested PopupMenuWindow objects on
 * the stack. Run lays the items out, keeps the window on the screen, creates an override-redirect
 * window, takes the pointer and keyboard grabs and then loops on ModalEvents, handing events of
 * other windows to ServeElsewhere. HandleButton, HandleKey and Choose answer with an identifier,
 * kDismissed, kBack or kStayOpen, and any value but kStayOpen ends Run. Draw repaints the whole
 * canvas each time and copies it to the window.
 */
#include "platform/x11/PopupMenuWindow.h"

#include "platform/posix/CairoText.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::x11 {

namespace {

// Handlers return this to keep the event loop running; any other value is what Run returns.
constexpr int kStayOpen = 0x7fffffff;
constexpr IRgba kBackground{255, 242, 242, 242};
constexpr IRgba kFrameColour{255, 128, 128, 128};
constexpr IRgba kHighlight{255, 0, 120, 215};
constexpr IRgba kSeparatorColour{255, 200, 200, 200};

// The width callback given to PopupMenuLayout; the text's colour plays no part in its width, so a
// default colour is used.
int ShownTextWidth(const std::string& shownText) {
    int width = 0;
    int height = 0;
    CairoText::Measure(PopupMenuLayout::TextStyle({}), shownText, width, height);
    return width;
}

}  // namespace

PopupMenuWindow::PopupMenuWindow(Display* display, ModalEvents& events,
                                 const std::vector<NativeMenuItem>& items, bool isSubmenu)
    : display_(display), events_(events), items_(items), navigation_(items), isSubmenu_(isSubmenu) {}

PopupMenuWindow::~PopupMenuWindow() {
    // Run may have ended before a window was created; otherwise the grabs are let go and the flush
    // sends the requests at once.
    if (window_ == None) return;
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

void PopupMenuWindow::Draw() {
    const IBounds& size = layout_->Size();
    canvas_.Fill(kFrameColour, size);
    // The frame colour fills everything and the background is inset by one pixel, leaving a
    // 1-pixel frame: a 120x80 menu gets background {1, 1, 119, 79}.
    canvas_.Fill(kBackground, {1, 1, size.right - 1, size.bottom - 1});
    cairo_t* cairo = canvas_.Cairo();
    for (int i = 0; i < int(items_.size()); ++i) {
        const NativeMenuItem& item = items_[std::size_t(i)];
        const IBounds box = layout_->EntryBounds(i);
        if (item.separator) {
            const int middle = (box.top + box.bottom) / 2;
            // A separator is a 1-pixel line across the middle of its box, 4 pixels in from each
            // side.
            canvas_.Fill(kSeparatorColour, {box.left + 4, middle, box.right - 4, middle + 1});
            continue;
        }
        const bool lit = i == highlighted_;
        if (lit) canvas_.Fill(kHighlight, box);
        const bool dim = item.grayed || item.disabled;
        // Grayed or disabled entries stay grey even when highlighted; a lit entry is white on the
        // highlight; others use a default-constructed IRgba.
        const IRgba ink = dim ? IRgba{255, 150, 150, 150} : lit ? IRgba{255, 255, 255, 255} : IRgba{};
        // The text sits between the check column on the left and the arrow column on the right.
        canvas_.Text(PopupMenuLayout::TextStyle(ink), PopupMenuLayout::Shown(item.text),
                     {box.left + PopupMenuLayout::kCheckColumn, box.top,
                      box.right - PopupMenuLayout::kArrowColumn, box.bottom});
        // The same ink draws the check mark and the submenu arrow.
        cairo_set_source_rgb(cairo, ink.red / 255.0, ink.green / 255.0, ink.blue / 255.0);
        const double middle = (box.top + box.bottom) / 2.0;
        // A tick of two strokes left of the text, drawn only on entries without a submenu.
        if (item.checked && !item.hasSubmenu) {
            cairo_set_line_width(cairo, 2.0);
            cairo_move_to(cairo, box.left + 7, middle);
            cairo_line_to(cairo, box.left + 11, middle + 4);
            cairo_line_to(cairo, box.left + 18, middle - 5);
            cairo_stroke(cairo);
        }
        if (item.hasSubmenu) {
            // A filled triangle 4 pixels wide and 8 high, its left edge 12 pixels in from the
            // entry's right.
            const double x = box.right - 12;
            cairo_move_to(cairo, x, middle - 4);
            cairo_line_to(cairo, x + 4, middle);
            cairo_line_to(cairo, x, middle + 4);
            cairo_close_path(cairo);
            cairo_fill(cairo);
        }
    }
    canvas_.CopyTo(display_, window_);
    XFlush(display_);
}

void PopupMenuWindow::Highlight(int index) {
    // No redraw when nothing changes; -1 clears the highlight.
    if (index == highlighted_) return;
    highlighted_ = index;
    Draw();
}

bool PopupMenuWindow::Grab() {
    constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // The grabs fail while another grab is still held, for example during the press that opened
    // the menu, so both are asked for up to 50 times, 2 ms apart, about 100 ms in all; on failure
    // Run gives up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int pointer = XGrabPointer(display_, window_, False, kPointerEvents, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime);
        const int keyboard = XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync,
                                           CurrentTime);
        if (pointer == GrabSuccess && keyboard == GrabSuccess) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int PopupMenuWindow::Run(int screenX, int screenY) {
    // An empty menu shows nothing and counts as dismissed.
    if (items_.empty()) return kDismissed;
    // The layout is kept for drawing and for hit tests in the event loop.
    layout_.emplace(items_, ShownTextWidth);
    const IBounds& size = layout_->Size();
    const int screen = DefaultScreen(display_);
    // The menu is moved so all of it is on the screen; the max with 0 keeps the clamp range valid
    // for a menu larger than the screen. On a 1920-wide screen a 200-wide menu asked for at x 1850
    // goes to 1720.
    screenX_ = std::clamp(screenX, 0, std::max(DisplayWidth(display_, screen) - size.right, 0));
    screenY_ = std::clamp(screenY, 0, std::max(DisplayHeight(display_, screen) - size.bottom, 0));
    XSetWindowAttributes attributes{};
    // With override_redirect the window manager neither frames nor moves the window; save_under
    // asks the server to keep what lies beneath.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), screenX_, screenY_,
                            unsigned(size.right), unsigned(size.bottom), 0, CopyFromParent,
                            InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
    if (window_ == None) return kDismissed;
    XStoreName(display_, window_, "Morvane menu");
    canvas_.Resize(size.right, size.bottom);
    XMapRaised(display_, window_);
    // The map must reach the server before the grabs, which need a viewable window.
    XSync(display_, False);
    if (!Grab()) return kDismissed;
    Draw();
    XEvent event;
    // NextEvent fails when the editor closes; the menu then ends as dismissed.
    while (events_.NextEvent(event)) {
        if (event.xany.window != window_) {
            events_.ServeElsewhere(event);
            continue;
        }
        int result = kStayOpen;
        switch (event.type) {
        case Expose:
            // Only the last of a run of Expose events repaints, so one exposure costs one Draw.
            if (event.xexpose.count == 0) Draw();
            break;
        case MotionNotify: {
            const int entry = layout_->EntryAt(event.xmotion.x, event.xmotion.y);
            if (entry >= 0) pointerWasInside_ = true;
            // Over an entry the highlight follows the pointer; at a point inside the menu with no
            // entry it is cleared; outside the menu it stays.
            if (entry >= 0 || layout_->Size().Contains(event.xmotion.x, event.xmotion.y)) Highlight(entry);
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            result = HandleButton(event.xbutton);
            break;
        case KeyPress:
            result = HandleKey(event.xkey);
            break;
        default:
            break;
        }
        if (result != kStayOpen) return result;
    }
    return kDismissed;
}

int PopupMenuWindow::HandleButton(const XButtonEvent& button) {
    const bool inside = layout_->Size().Contains(button.x, button.y);
    // Buttons above 3 are ignored, so wheel turns neither choose nor close.
    if (button.button > 3) return kStayOpen;
    if (button.type == ButtonPress) {
        // A press outside returns kDismissed, which each parent's Choose passes on, closing the
        // whole chain.
        if (!inside) return kDismissed;
        pointerWasInside_ = true;
        return kStayOpen;
    }
    const int entry = layout_->EntryAt(button.x, button.y);
    // A release chooses only once the pointer has been over an entry or pressed inside, so the
    // release of the press that opened the menu does not pick whatever lies beneath it.
    if (entry < 0 || !pointerWasInside_) return kStayOpen;
    return Choose(entry);
}

int PopupMenuWindow::Choose(int index) {
    // An entry with a submenu opens even when MenuNavigation would not choose it; a negative index
    // is never used to look up an item.
    if (!navigation_.IsChoosable(index) && !(index >= 0 && items_[std::size_t(index)].hasSubmenu)) {
        return kStayOpen;
    }
    const NativeMenuItem& item = items_[std::size_t(index)];
    // A plain entry ends the menu with its identifier.
    if (!item.hasSubmenu) return item.identifier;
    highlighted_ = index;
    Draw();
    const IBounds box = layout_->EntryBounds(index);
    PopupMenuWindow submenu(display_, events_, item.submenu, true);
    // The submenu opens at this entry's right edge, shifted up by the frame width, and blocks here
    // until it ends.
    const int result =
        submenu.Run(screenX_ + box.right, screenY_ + box.top - PopupMenuLayout::kFrame);
    // kBack keeps this menu open; an identifier or kDismissed closes it too.
    if (result != kBack) return result;
    Grab();
    return kStayOpen;
}

int PopupMenuWindow::HandleKey(XKeyEvent& key) {
    char text[8] = {};
    KeySym symbol = NoSymbol;
    // One byte of the buffer is kept for the terminating zero; `length` is the count of characters
    // the key gave.
    const int length = XLookupString(&key, text, sizeof text - 1, &symbol, nullptr);
    switch (symbol) {
    case XK_Up:
    case XK_KP_Up:
        Highlight(navigation_.Previous(highlighted_));
        return kStayOpen;
    case XK_Down:
    case XK_KP_Down:
        Highlight(navigation_.Next(highlighted_));
        return kStayOpen;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        // Enter and Space with nothing highlighted do nothing.
        return highlighted_ >= 0 ? Choose(highlighted_) : kStayOpen;
    case XK_Right:
    case XK_KP_Right:
        // Right only opens a submenu; on a plain entry it is ignored.
        if (highlighted_ >= 0 && items_[std::size_t(highlighted_)].hasSubmenu) {
            return Choose(highlighted_);
        }
        return kStayOpen;
    case XK_Left:
    case XK_KP_Left:
        // Left closes only a submenu, handing control back to its parent.
        return isSubmenu_ ? kBack : kStayOpen;
    case XK_Escape:
        return isSubmenu_ ? kBack : kDismissed;
    default:
        break;
    }
    // A mnemonic is one character; keys giving none or several are ignored.
    if (length != 1) return kStayOpen;
    const MenuNavigation::MnemonicResult found = navigation_.Mnemonic(highlighted_, text[0]);
    if (found.index < 0) return kStayOpen;
    Highlight(found.index);
    // A letter shared by several entries only moves the highlight; a unique one chooses at once.
    return found.unique ? Choose(found.index) : kStayOpen;
}

}  // namespace platform::x11
