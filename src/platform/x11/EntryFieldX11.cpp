/*
 * Runs a single-line text entry as an X child window over the control. Open creates and focuses
 * the window and seeds an EntryText model with the field's text and length limit, and Serve sends
 * the window's events on. Key, Type and Paste change the model, then Draw repaints the whole field
 * into an offscreen canvas and copies it to the window. OffsetOf, TextOrigin and CharacterAt use
 * CairoText measurements to turn between byte positions and pixels. Enter, Escape and most focus
 * losses are only reported through WindowEvents. The model is dereferenced unchecked, so events
 * should reach Serve only after a successful Open and before Close.
 */
#include "platform/x11/EntryFieldX11.h"

#include "graphics/PasteFilter.h"
#include "platform/posix/CairoText.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace platform::x11 {

namespace {

// Passed to Type and to the owner's filter as the backspace code. Key drops typed bytes below
// 0x20, so this value can only come from the BackSpace key.
constexpr unsigned kBackspace = 8;
// Draw paints the selected range in these two colours over the normally drawn text.
constexpr IRgba kSelection{255, 0, 120, 215};
constexpr IRgba kSelectedText{255, 255, 255, 255};
// The property on the field's window that the clipboard owner is asked to write the pasted text
// into; Paste reads it and deletes it.
constexpr const char* kPasteProperty = "MORVANE_ENTRY_PASTE";

}  // namespace

// Returns false without changing anything while a window is already open, or with no display, no
// parent or an empty box.
bool EntryFieldX11::Open(Display* display, Window parent, const EntryField& field) {
    if (window_ != None || !display || parent == None || field.bounds.IsEmpty()) return false;
    display_ = display;
    field_ = field;
    text_.emplace(field.text, field.maxLength);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            FocusChangeMask;
    // The cursor only needs to live until it is attached to the window, so it is freed right after
    // creation; the window keeps using it.
    attributes.cursor = XCreateFontCursor(display, 152);  // XC_xterm
    window_ = XCreateWindow(display, parent, field.bounds.left, field.bounds.top,
                            unsigned(field.bounds.Width()), unsigned(field.bounds.Height()), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWCursor,
                            &attributes);
    XFreeCursor(display, attributes.cursor);
    if (window_ == None) return false;
    // Sized to the field's box; Draw repaints all of it every time.
    canvas_.Resize(field.bounds.Width(), field.bounds.Height());
    // Cleared so that the FocusIn caused by the XSetInputFocus below is counted as the first one
    // and not reported.
    focusReported_ = takingFocusBack_ = false;
    XMapRaised(display, window_);
    XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    Draw();
    return true;
}

// Does nothing when already closed. The flush makes the window go at once even if no other request
// follows. After this, Text() returns an empty string.
void EntryFieldX11::Close() {
    if (window_ == None) return;
    XDestroyWindow(display_, window_);
    XFlush(display_);
    window_ = None;
    text_.reset();
}

// Alignment and rotation are forced off because TextOrigin already places the text, and OffsetOf
// measures with this same style.
ITextStyle EntryFieldX11::Style(const IRgba& colour) const {
    ITextStyle style = field_.style;
    style.colour = colour;
    style.alignment = kAlignLeft;
    style.orientation = 0;
    return style;
}

// Pixel width of the first `characters` bytes of the text, which is the x of the caret before that
// byte. Zero or a negative count gives 0 without measuring.
int EntryFieldX11::OffsetOf(int characters) const {
    if (characters <= 0) return 0;
    int width = 0;
    int height = 0;
    CairoText::Measure(Style({}), text_->Text().substr(0, std::size_t(characters)), width, height);
    return width;
}

// Where the text starts, from the field's alignment.
int EntryFieldX11::TextOrigin() const {
    // Free space is the canvas width minus the whole text's width. With a canvas of 100 and text
    // of 60, free is 40: left gives 1, right 38, centred 20. Text wider than the field makes free
    // negative, so right and centred text then starts left of the window.
    const int free = canvas_.Width() - OffsetOf(int(text_->Text().size()));
    if (field_.style.alignment == kAlignLeft) return 1;
    if (field_.style.alignment == kAlignRight) return free - 2;
    return free / 2;
}

// Picks the caret position nearest to x by comparing x with the midpoint of each character. With
// origin 1 and the first character spanning 0 to 8, the midpoint is 5, so x 4 gives 0 and x 6
// moves on. Past the last midpoint the caret goes to the end.
int EntryFieldX11::CharacterAt(int x) const {
    const int origin = TextOrigin();
    const int count = int(text_->Text().size());
    for (int i = 0; i < count; ++i) {
        if (x < origin + (OffsetOf(i) + OffsetOf(i + 1)) / 2) return i;
    }
    return count;
}

// Draws in layers: background, then the whole text in the normal colour, then either the selection
// or the caret on top.
void EntryFieldX11::Draw() {
    if (window_ == None) return;
    const int width = canvas_.Width();
    const int height = canvas_.Height();
    const std::string& text = text_->Text();
    const int origin = TextOrigin();
    canvas_.Fill(field_.style.entryBackground, {0, 0, width, height});
    canvas_.Text(Style(field_.style.entryText), text, {origin, 0, width, height});
    if (text_->HasSelection()) {
        const int left = origin + OffsetOf(text_->SelectionStart());
        const int right = origin + OffsetOf(text_->SelectionEnd());
        // The highlight leaves one pixel free at the top and bottom.
        canvas_.Fill(kSelection, {left, 1, right, height - 1});
        const int start = text_->SelectionStart();
        // The selected bytes are drawn again at the highlight's left edge, so they cover the
        // glyphs drawn before them.
        canvas_.Text(Style(kSelectedText),
                     text.substr(std::size_t(start), std::size_t(text_->SelectionEnd() - start)),
                     {left, 0, width, height});
    } else {
        const int x = origin + OffsetOf(text_->Caret());
        // One pixel wide, inset two pixels from the top and bottom, in the text colour.
        canvas_.Fill(field_.style.entryText, {x, 2, x + 1, height - 2});
    }
    canvas_.CopyTo(display_, window_);
    XFlush(display_);
}

void EntryFieldX11::Serve(XEvent& event) {
    switch (event.type) {
    case Expose:
        // Only the last Expose of a series redraws, since Draw paints the whole field anyway.
        if (event.xexpose.count == 0) Draw();
        break;
    case FocusIn:
        // Focus changes caused by grabs and pointer-focus changes are ignored.
        if (event.xfocus.mode != NotifyNormal || event.xfocus.detail == NotifyPointer) break;
        // The owner is told only of a later return of the focus, not of the first FocusIn after
        // Open and not of one the field took back itself.
        if (focusReported_ && !takingFocusBack_) events_.EntryFocused();
        focusReported_ = true;
        takingFocusBack_ = false;
        break;
    case FocusOut:
        // Focus that leaves during a grab still counts, but grab and ungrab notices do not. Focus
        // that moves to a child or follows the pointer is also ignored.
        if (event.xfocus.mode != NotifyNormal && event.xfocus.mode != NotifyWhileGrabbed) break;
        if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer) break;
        // The focus went up to the editor's window or the host's window around it: some hosts
        // hand it to the editor's window whenever their own window is focused, and a click-to-
        // focus window manager gives it to the host's window at a click. It stayed with the
        // editor, so the field takes it back and stays open.
        if (event.xfocus.detail == NotifyAncestor) {
            takingFocusBack_ = true;
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            break;
        }
        // The focus went elsewhere, so the owner is asked to commit.
        events_.EntryCommitRequested();
        break;
    case KeyPress:
        Key(event.xkey);
        break;
    case ButtonPress:
        // Only the first button is handled. A click focuses the field and moves the caret to the
        // nearest position; with Shift held, it extends the selection.
        if (event.xbutton.button != Button1) break;
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        text_->MoveCaret(CharacterAt(event.xbutton.x), (event.xbutton.state & ShiftMask) != 0);
        Draw();
        break;
    case SelectionNotify:
        // The answer to the clipboard request that Ctrl+V sends.
        Paste(event.xselection);
        break;
    default:
        break;
    }
}

void EntryFieldX11::Key(XKeyEvent& key) {
    // XLookupString may write at most seven bytes here, so the buffer stays zero-terminated.
    char typed[8] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&key, typed, sizeof typed - 1, &symbol, nullptr);
    const bool shift = (key.state & ShiftMask) != 0;
    const bool ctrl = (key.state & ControlMask) != 0;
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
        // Commit and cancel return at once; whatever follows is up to the owner, so there is no
        // redraw here.
        events_.EntryCommitRequested();
        return;
    case XK_Escape:
        events_.EntryCancelRequested();
        return;
    case XK_BackSpace:
        // Goes through Type so that the owner's filter can refuse it.
        Type(kBackspace);
        return;
    case XK_Delete:
    case XK_KP_Delete:
        text_->Delete();
        break;
    case XK_Left:
    case XK_KP_Left:
        text_->MoveCaret(text_->Caret() - 1, shift);
        break;
    case XK_Right:
    case XK_KP_Right:
        text_->MoveCaret(text_->Caret() + 1, shift);
        break;
    case XK_Home:
    case XK_KP_Home:
        text_->MoveCaret(0, shift);
        break;
    case XK_End:
    case XK_KP_End:
        text_->MoveCaret(int(text_->Text().size()), shift);
        break;
    default:
        // Asks the CLIPBOARD owner for UTF-8 text in the field's own property. The text arrives
        // later as SelectionNotify and goes to Paste, so nothing changes now.
        if (ctrl && (symbol == XK_v || symbol == XK_V)) {
            const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
            XConvertSelection(display_, clipboard, XInternAtom(display_, "UTF8_STRING", False),
                              XInternAtom(display_, kPasteProperty, False), window_, key.time);
            return;
        }
        if (ctrl && (symbol == XK_a || symbol == XK_A)) {
            text_->SelectAll();
            break;
        }
        // Otherwise, only one non-control byte typed without Ctrl is inserted. Multi-byte lookups
        // and control bytes are dropped, while bytes from 0x80 upward pass.
        if (ctrl || length != 1 || static_cast<unsigned char>(typed[0]) < 0x20) return;
        Type(static_cast<unsigned char>(typed[0]));
        return;
    }
    Draw();
}

void EntryFieldX11::Type(unsigned character) {
    // Every character passes the owner's filter first, and nothing changes once the window is
    // gone.
    if (!events_.EntryAcceptsCharacter(character) || window_ == None) return;
    if (character == kBackspace) {
        text_->Backspace();
    } else {
        text_->Insert(char(character));
    }
    Draw();
}

// Pasted text goes through the one paste filter.
void EntryFieldX11::Paste(const XSelectionEvent& selection) {
    // A None property means the conversion produced nothing to read.
    if (selection.property == None) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so at most 1024 bytes are read; `after` is not used,
    // so any text beyond that is left out. Passing True deletes the property once it has been
    // read.
    XGetWindowProperty(display_, window_, selection.property, 0, 256, True, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    // Only 8-bit data is taken as text.
    if (data && format == 8) {
        const std::string pasted(reinterpret_cast<const char*>(data), count);
        // Each byte goes through the same owner check as a typed character.
        const std::string accepted = paste_filter::Filtered(
            pasted, [this](unsigned character) { return events_.EntryAcceptsCharacter(character); });
        if (window_ != None) {
            // Bytes are inserted one at a time through the model, then the field is redrawn once.
            // This happens only if the window still exists.
            for (char character : accepted) text_->Insert(character);
            Draw();
        }
    }
    // Whatever Xlib returned is freed, including data in a format that was not used.
    if (data) XFree(data);
}

}  // namespace platform::x11
