#pragma once

#include "platform/WindowServices.h"

#include <windows.h>

#include <string>

namespace platform::win32 {

// The EDIT window opened over a control for typing a value. Its window procedure is replaced
// by one that reports focus, Return, Escape and typed characters to the editor (which decides
// what they mean) and swallows the characters the editor refuses, typed or pasted (Shift+Insert,
// the field's context menu, WM_PASTE). Editor thread.
class EntryFieldWin {
public:
    static constexpr int kControlIdentifier = 99;

    explicit EntryFieldWin(WindowEvents& events) : events_(events) {}
    ~EntryFieldWin() { Close(); }
    EntryFieldWin(const EntryFieldWin&) = delete;
    EntryFieldWin& operator=(const EntryFieldWin&) = delete;

    // Opens the field inside `parent`, selects its text and gives it the keyboard focus.
    bool Open(HWND parent, HINSTANCE module, const EntryField& field);
    // Restores the field's own procedure, then destroys it; nothing when none is open.
    void Close();
    bool IsOpen() const { return edit_ != nullptr; }
    // The whole text, at most the field's length limit, as UTF-8.
    std::string Text() const;
    // The answer to WM_CTLCOLOREDIT: the style's entry colours on an opaque background.
    LRESULT Colours(HDC dc) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void PasteFiltered();

    WindowEvents& events_;
    HWND edit_ = nullptr;
    WNDPROC savedProcedure_ = nullptr;
    HFONT font_ = nullptr;
    EntryField field_;
};

}  // namespace platform::win32
