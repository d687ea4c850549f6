#pragma once

// The seam between the editor and the operating system's window. The editor (src/graphics)
// decides everything: which control an event goes to, what is repainted, how menus are
// numbered, what a value entry does. An implementation of WindowServices only makes the
// system calls, and reports what the window receives through WindowEvents. Every call in
// both directions happens on the editor thread: the host's user-interface thread, or, where
// the system gives a plugin window no event loop of the host's (X11), a thread of the
// implementation's own, started by StartServing, unless the plugin format lends it the host's
// main thread (ServeOnHostMainThread). That thread holds no lock: the editor's state is its
// own, and the plugin's values reach it through a lock-free mailbox.

#include "graphics/GraphicsTypes.h"
#include "platform/HostMainThread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The editor's back buffer: 32-bit pixels 0xAARRGGBB, rows top to bottom, `stride` bytes
// apart. The memory belongs to the WindowServices that made it.
struct PixelBuffer {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// One entry of a native popup menu, numbered and labelled by the editor.
struct NativeMenuItem {
    std::string text;               // shown as it stands; "&" marks the mnemonic letter
    int identifier = 0;             // reported back by ShowPopupMenu when this item is chosen
    bool separator = false;
    bool grayed = false;
    bool disabled = false;
    bool checked = false;
    bool hasSubmenu = false;        // opens `submenu`; the three flags above are then unused
    std::vector<NativeMenuItem> submenu;
};

enum class FileAction { kOpen, kSave };
enum class CursorShape { kArrow, kResizeDiagonal };

// Message-box type flags and answers (the values of the Win32 message box).
constexpr int kMessageBoxOk = 0x0;
constexpr int kMessageBoxIconError = 0x10;
constexpr int kMessageBoxTopmost = 0x40000;
constexpr int kMessageAnswerOk = 1;

// A one-line text field opened over the editor for typing a value.
struct EntryField {
    std::string text;               // initial text, UTF-8, selected as a whole
    IBounds bounds;                 // window pixels
    ITextStyle style;               // font, alignment, entry background and entry text colours
    int maxLength = 7;              // characters the field accepts
};

// What the window reports to the editor. Coordinates are the editor window's client pixels.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // Any button went down (left, right or middle); `keys` holds the buttons down with it.
    virtual void ButtonPressed(int x, int y, const IMouseKeys& keys) = 0;
    // Any button went up.
    virtual void ButtonReleased(int x, int y, const IMouseKeys& keys) = 0;
    // The pointer moved over the window, or anywhere while the window has the capture.
    virtual void PointerMoved(int x, int y, const IMouseKeys& keys) = 0;
    // A left-button double click (it comes after press and release, before the last release).
    virtual void DoubleClicked(int x, int y, const IMouseKeys& keys) = 0;
    // The wheel turned by `delta` units (120 per notch, positive away from the user).
    virtual void WheelTurned(int x, int y, const IMouseKeys& keys, int delta) = 0;
    // The pointer left the window (asked for with TrackMouseLeave).
    virtual void PointerLeftWindow() = 0;
    // The mouse capture went elsewhere, or the window was hidden or went, before the button
    // was released.
    virtual void MouseCaptureLost() = 0;
    // A key went down. False: the editor did not take it, and the implementation passes it
    // on to the host's top-level window (as it does with every key release).
    virtual bool KeyPressed(int x, int y, int virtualKey) = 0;
    // The redraw timer fired.
    virtual void TimerTick() = 0;
    // Paint `area` into the back buffer; the implementation copies it to the screen after.
    virtual void PaintArea(const IBounds& area) = 0;

    // The value-entry field took the keyboard focus.
    virtual void EntryFocused() = 0;

    // The field asks to apply its text: Return, loss of focus, or its own commit notice.
    virtual void EntryCommitRequested() = 0;
    // The field asks to close without applying: Escape.
    virtual void EntryCancelRequested() = 0;
    // A typed character reached the field; false swallows it.
    virtual bool EntryAcceptsCharacter(unsigned character) = 0;
};

// The operating system's side of the editor window.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    // ---- Window ----
    // Opens the editor window as a child of `parent` at `placement` (relative to the parent)
    // and starts the redraw timer with the given period. False when the window could not be
    // made (on Linux there is no window: the host is told the editor cannot open).
    virtual bool OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) = 0;
    // Host's user-interface thread, once the opened window has taken its size and scale:
    // from now on the window is served (where the implementation has a thread of its own,
    // that thread starts here and nothing else touches the editor until CloseWindow). False
    // when it cannot be served.
    virtual bool StartServing() { return true; }
    // Host's user-interface thread: the window is no longer served (a thread of the
    // implementation's own has ended when this returns), so that the editor can be closed.
    virtual void StopServing() {}
    // Host's main thread, while no window is open: from the next StartServing on, a window
    // that would have a thread of the implementation's own is served on the host's main
    // thread through `host` instead (null: on its own thread again).
    virtual void ServeOnHostMainThread(HostMainThread* host) { (void)host; }
    // Host's main thread: what the host was asked for through the HostMainThread came.
    virtual void HostReported(HostReport report) { (void)report; }
    // Destroys the window and stops its timer; nothing when none is open.
    virtual void CloseWindow() = 0;
    virtual bool IsWindowOpen() const = 0;
    // The open window's position relative to its parent, and its size.
    virtual IBounds WindowPlacement() const = 0;
    // Grows (or shrinks) the open window by (dw, dh), and with it the host's windows that
    // hold it, so that the host's frame follows the editor's new size.
    virtual void ResizeWindowBy(int dw, int dh) = 0;
    // Keeps the top-level window that holds the editor above other windows, or returns it
    // to the normal band; false when that did not work.
    virtual bool SetTopLevelTopmost(bool topmost) = 0;
    // Whether the top-level window that holds the editor is now kept above other windows
    // (its real state, which another editor in the same window may have changed).
    virtual bool IsTopLevelTopmost() = 0;

    // ---- Redraw ----
    // Adds the area to the window's invalid area (no erase).
    virtual void Invalidate(const IBounds& area) = 0;
    // Takes the area out of the invalid area.
    virtual void Validate(const IBounds& area) = 0;
    // Paints the invalid area now: WindowEvents::PaintArea, then the copy to the screen.
    virtual void UpdateNow() = 0;

    // ---- Back buffer and text ----
    // Makes a back buffer of the given size, replacing the previous one.
    virtual PixelBuffer MakeBackBuffer(int width, int height) = 0;
    // Width and height of a one-line text; the height is the style's size.
    virtual void MeasureText(const ITextStyle& style, const std::string& text, int& width,
                             int& height) = 0;
    // Draws a one-line text into the back buffer: vertically centred in `bounds`, aligned
    // by the style, not clipped.
    virtual void DrawText(const ITextStyle& style, const std::string& text,
                          const IBounds& bounds) = 0;

    // ---- Pointer ----
    // Takes the keyboard focus and the mouse capture for the editor window.
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual bool HasMouseCapture() const = 0;
    // Asks for one PointerLeftWindow when the pointer next leaves the window.
    virtual void TrackMouseLeave() = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;

    // ---- Modal input ----
    // Shows a popup menu with its top-left corner at (x, y) and waits for the user. Returns
    // the identifier of the chosen item, or -1 when the menu was dismissed or not made.
    virtual int ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x, int y) = 0;
    // Open or save dialog. `extensions` is a space-separated list ("fxp"); the first one is
    // the default. `folder` is where the dialog starts (empty: the desktop). Confirmed: path
    // is the chosen file, folder its folder, true. Cancelled: path empty, folder is the
    // folder the dialog started in, false. `path` may propose a file name. An empty `title`
    // gives the platform's own.
    virtual bool ChooseFile(FileAction action, std::string& path, std::string& folder,
                            const std::string& extensions, const std::string& title) = 0;
    // A message box owned by the top-level window; returns the button's answer.
    virtual int ShowMessage(const std::string& text, const std::string& caption, int type) = 0;

    // ---- Value entry ----
    // Opens the text field over the editor and gives it the focus; false if it failed.
    virtual bool OpenEntryField(const EntryField& field) = 0;
    // The field's text (UTF-8), at most its maxLength characters.
    virtual std::string EntryFieldText() = 0;
    // Closes the field; nothing when none is open.
    virtual void CloseEntryField() = 0;
};

// The implementation of the platform this module is built for.
std::unique_ptr<WindowServices> MakeWindowServices(WindowEvents& events);

}  // namespace platform
