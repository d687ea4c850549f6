#pragma once

#include "graphics/EntryText.h"
#include "platform/WindowServices.h"
#include "platform/x11/OffscreenCanvas.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace platform::x11 {

// The editor's own value-entry field (X11 has no edit control): a child window over the
// control, with the text selected at first, a caret, Backspace, Delete, Home, End and the
// arrows (with Shift to select), and pasting. Every typed or pasted character goes through
// the editor's filter first; Enter asks to commit, Escape to cancel, losing the focus to
// another window than the editor's and its ancestors to commit, as the Windows field reports
// them.
class EntryFieldX11 {
public:
    explicit EntryFieldX11(WindowEvents& events) : events_(events) {}
    ~EntryFieldX11() { Close(); }
    EntryFieldX11(const EntryFieldX11&) = delete;
    EntryFieldX11& operator=(const EntryFieldX11&) = delete;

    bool Open(Display* display, Window parent, const EntryField& field);
    void Close();
    bool IsOpen() const { return window_ != None; }
    Window Handle() const { return window_; }
    std::string Text() const { return text_ ? text_->Text() : std::string(); }
    // An event for the field's window.
    void Serve(XEvent& event);

private:
    void Draw();
    void Key(XKeyEvent& key);
    void Type(unsigned character);
    void Paste(const XSelectionEvent& selection);
    int TextOrigin() const;
    int OffsetOf(int characters) const;
    int CharacterAt(int x) const;
    ITextStyle Style(const IRgba& colour) const;

    WindowEvents& events_;
    Display* display_ = nullptr;
    Window window_ = None;
    EntryField field_;
    std::optional<EntryText> text_;
    OffscreenCanvas canvas_;
    bool focusReported_ = false;    // the focus given at opening is not reported
    bool takingFocusBack_ = false;  // nor the focus the field takes back from an ancestor
};

}  // namespace platform::x11
