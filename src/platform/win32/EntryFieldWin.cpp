/*
 * Opens a child EDIT control over an editor control and replaces its window procedure, so focus,
 * keys, typed characters and pastes pass through the editor's WindowEvents first. Open creates the
 * control and its font, selects all text, gives it focus and only then swaps in Procedure, which
 * finds the object through the user data and calls Handle. Handle either swallows a message or
 * forwards it to the saved procedure. Close restores the saved procedure before destroying the
 * window and font; Text reads the value back as UTF-8 and Colours answers the parent's colour
 * request.
 */
#include "platform/win32/EntryFieldWin.h"

#include "graphics/PasteFilter.h"
#include "platform/win32/WideText.h"

#include <cstring>
#include <vector>

namespace platform::win32 {

namespace {

constexpr WORD kCommitNotification = 1;

// Any alignment other than left or right, including unknown values, centres the text.
DWORD AlignmentStyle(int alignment) {
    switch (alignment) {
    case kAlignLeft: return ES_LEFT;
    case kAlignRight: return ES_RIGHT;
    default: return ES_CENTER;
    }
}

COLORREF ColourOf(const IRgba& colour) { return RGB(colour.red, colour.green, colour.blue); }

std::wstring FaceOf(const ITextStyle& style) {
    // The face name fills a fixed array that may have no terminator; the search is bounded by the
    // array and the whole array is used when no zero is found.
    const char* end = static_cast<const char*>(std::memchr(style.fontFace, '\0', sizeof style.fontFace));
    return Widen(std::string(style.fontFace, end ? end : style.fontFace + sizeof style.fontFace));
}

// The clipboard's text, read no further than its memory reaches even without a terminator.
std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The length is capped at the allocation's size in characters, so text with no
            // terminating zero stops at the end of the memory.
            text.assign(characters, wcsnlen(characters, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

bool EntryFieldWin::Open(HWND parent, HINSTANCE module, const EntryField& field) {
    if (edit_ || !parent) return false;
    const IBounds& box = field.bounds;
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL |
                        AlignmentStyle(field.style.alignment);
    edit_ = CreateWindowExW(0, L"EDIT", Widen(field.text).c_str(), style, box.left, box.top,
                            box.Width(), box.Height(), parent,
                            reinterpret_cast<HMENU>(INT_PTR(kControlIdentifier)), module, nullptr);
    if (!edit_) return false;
    // The field's description is kept only once the control exists, so a failed Open leaves the
    // object closed.
    field_ = field;
    // Only kTextBold selects FW_BOLD; every other weight passes 0 for the default weight, and only
    // kTextItalic turns italics on.
    font_ = CreateFontW(field.style.size, 0, 0, 0, field.style.weight == kTextBold ? FW_BOLD : 0,
                        field.style.weight == kTextItalic, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, FaceOf(field.style).c_str());
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(edit_, EM_LIMITTEXT, WPARAM(field.maxLength), 0);
    // Start 0 and end -1 select the whole text.
    SendMessageW(edit_, EM_SETSEL, 0, -1);
    // The focus moves in before the procedure is replaced, so taking it here is not reported:
    // the release of the click that opened the field is still the editor's to handle.
    SetFocus(edit_);
    // The user data is set before the procedure is swapped, so Procedure finds the object from its
    // first message.
    SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    savedProcedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    return true;
}

void EntryFieldWin::Close() {
    if (!edit_) return;
    // With the original procedure back first, the messages sent while the control is destroyed,
    // such as the loss of focus, no longer reach Handle or the editor.
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProcedure_));
    SetWindowLongPtrW(edit_, GWLP_USERDATA, 0);
    DestroyWindow(edit_);
    if (font_) DeleteObject(font_);
    edit_ = nullptr;
    savedProcedure_ = nullptr;
    font_ = nullptr;
}

std::string EntryFieldWin::Text() const {
    if (!edit_) return {};
    // The buffer holds maxLength characters plus the terminator WM_GETTEXT writes; a limit of 8
    // gives 9 slots and at most 8 characters back.
    std::vector<wchar_t> text(std::size_t(field_.maxLength) + 1, L'\0');
    const auto length = SendMessageW(edit_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // A non-positive result gives an empty string.
    return Narrow(std::wstring(text.data(), std::size_t(length > 0 ? length : 0)));
}

LRESULT EntryFieldWin::Colours(HDC dc) const {
    SetBkColor(dc, ColourOf(field_.style.entryBackground));
    SetTextColor(dc, ColourOf(field_.style.entryText));
    SetBkMode(dc, OPAQUE);
    // The field's empty part is filled with the same colour as the text's background.
    SetDCBrushColor(dc, ColourOf(field_.style.entryBackground));
    // The DC brush stock object paints with the colour just set by SetDCBrushColor.
    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

LRESULT CALLBACK EntryFieldWin::Procedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    auto* field = reinterpret_cast<EntryFieldWin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!field) return DefWindowProcW(window, message, wParam, lParam);
    return field->Handle(message, wParam, lParam);
}

LRESULT EntryFieldWin::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        // Focus changes are reported and then still passed to the control, which needs them to
        // show or hide its caret.
        events_.EntryFocused();
        break;
    case WM_KILLFOCUS:
        events_.EntryCommitRequested();
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            events_.EntryCommitRequested();
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            events_.EntryCancelRequested();
            return 0;
        }
        // GetKeyState is negative while the key is held down.
        if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
            PasteFiltered();
            return 0;
        }
        break;
    case WM_PASTE:
        PasteFiltered();
        return 0;
    case WM_COMMAND:
        // A WM_COMMAND with this notification code is reported as a commit request and not passed
        // on.
        if (HIWORD(wParam) == kCommitNotification) {
            events_.EntryCommitRequested();
            return 0;
        }
        break;
    case WM_CHAR:
        // Returning here swallows a refused character before the control can insert it.
        if (!events_.EntryAcceptsCharacter(unsigned(wParam))) return 0;
        break;
    default:
        break;
    }
    return CallWindowProcW(savedProcedure_, edit_, message, wParam, lParam);
}

// Pasted text goes through the one paste filter: what the editor refuses and every control
// character are left out.
void EntryFieldWin::PasteFiltered() {
    const std::wstring accepted = paste_filter::Filtered(
        ClipboardText(edit_),
        [this](unsigned character) { return events_.EntryAcceptsCharacter(character); });
    // When nothing passes the filter the selection stays as it is; otherwise the accepted text
    // replaces it and the TRUE lets the user undo the paste.
    if (accepted.empty()) return;
    SendMessageW(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(accepted.c_str()));
}

}  // namespace platform::win32
