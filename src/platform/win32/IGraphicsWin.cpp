#include "platform/win32/IGraphicsWin.h"

#include "platform/ModuleHandle.h"
#include "platform/win32/CrashDumpWriter.h"
#include "platform/win32/EditorWindowClass.h"
#include "platform/win32/FileDialog.h"
#include "platform/win32/NativePopupMenu.h"
#include "platform/win32/WideText.h"

#include <windowsx.h>

#include <array>

namespace platform {

std::unique_ptr<WindowServices> MakeWindowServices(WindowEvents& events) {
    return std::make_unique<win32::IGraphicsWin>(events);
}

}  // namespace platform

namespace platform::win32 {

namespace {

HINSTANCE ModuleInstance() {
    if (void* module = platform::ModuleHandle()) return static_cast<HINSTANCE>(module);
    return GetModuleHandleA(nullptr);
}

RECT RectOf(const IBounds& area) { return {area.left, area.top, area.right, area.bottom}; }

IMouseKeys KeysOf(WPARAM keyState) {
    IMouseKeys keys;
    keys.left = (keyState & MK_LBUTTON) != 0;
    keys.right = (keyState & MK_RBUTTON) != 0;
    keys.shift = (keyState & MK_SHIFT) != 0;
    keys.ctrl = (keyState & MK_CONTROL) != 0;
    keys.alt = GetKeyState(VK_MENU) < 0;
    return keys;
}

// A child window that is not an MDI child: its parent holds it and has to grow with it.
bool IsPlainChild(HWND window) {
    return (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0 &&
           (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) == 0;
}

SIZE OuterSizeOf(HWND window) {
    RECT box{};
    GetWindowRect(window, &box);
    return {box.right - box.left, box.bottom - box.top};
}

}  // namespace

IGraphicsWin::IGraphicsWin(WindowEvents& events) : events_(events), entryField_(events) {}

IGraphicsWin::~IGraphicsWin() { CloseWindow(); }

// ---- Window ----

bool IGraphicsWin::OpenWindow(void* parent, const IBounds& placement, int timerPeriodMs) {
    CloseWindow();
    if (!parent) return false;
    const HINSTANCE module = ModuleInstance();
    if (!EditorWindowClass::Acquire(module, &WindowProcedure)) return false;
    classHeld_ = true;
    timerPeriod_ = UINT(timerPeriodMs > 0 ? timerPeriodMs : 1);
    parent_ = static_cast<HWND>(parent);
    HWND window = CreateWindowExA(0, EditorWindowClass::kName, kWindowTitle, WS_CHILD | WS_VISIBLE,
                                  placement.left, placement.top, placement.Width(),
                                  placement.Height(), parent_, nullptr, module, this);
    if (!window) {
        ReleaseWindowClass();
        return false;
    }
    return true;
}

void IGraphicsWin::CloseWindow() {
    if (window_) DestroyWindow(window_);
    ReleaseWindowClass();
}

// The class is let go only once its window is gone: a class cannot be unregistered while a
// window of it still exists, which is the case inside the window's own destruction.
void IGraphicsWin::ReleaseWindowClass() {
    if (!classHeld_ || window_) return;
    EditorWindowClass::Release(ModuleInstance());
    classHeld_ = false;
}

void IGraphicsWin::WindowCreated(HWND window) {
    window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    CrashDumpWriter::Install();
    crashWriterInstalled_ = true;
    SetTimer(window, kRedrawTimer, timerPeriod_, nullptr);
}

// Also reached when the host destroys its own window, and the editor's with it, without
// closing the editor first.
void IGraphicsWin::WindowDestroyed() {
    events_.MouseCaptureLost();
    DropOpenEntry();
    KillTimer(window_, kRedrawTimer);
    entryField_.Close();
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    if (crashWriterInstalled_) CrashDumpWriter::Uninstall();
    crashWriterInstalled_ = false;
    window_ = nullptr;
}

// The window goes without the editor having closed it (WM_CLOSE, or the host destroying its
// own window): an open value entry is cancelled through the editor, as Escape and the next
// timer tick would, so that the editor does not keep waiting for a field that is gone.
void IGraphicsWin::DropOpenEntry() {
    if (!entryField_.IsOpen()) return;
    events_.EntryCancelRequested();
    events_.TimerTick();
}

IBounds IGraphicsWin::WindowPlacement() const {
    if (!window_) return {};
    RECT box{};
    GetWindowRect(window_, &box);
    MapWindowPoints(HWND_DESKTOP, GetParent(window_), reinterpret_cast<POINT*>(&box), 2);
    return {box.left, box.top, box.right, box.bottom};
}

// The editor grows by (dw, dh), and so do the host's windows that hold it: its parent, and
// the parent's parent when the parent is a child window too.
void IGraphicsWin::ResizeWindowBy(int dw, int dh) {
    if (!window_) return;
    std::array<HWND, 3> windows{window_, nullptr, nullptr};
    if (IsPlainChild(window_)) {
        windows[1] = GetParent(window_);
        if (windows[1] && IsPlainChild(windows[1])) windows[2] = GetParent(windows[1]);
    }
    std::array<SIZE, 3> sizes{};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]) sizes[i] = OuterSizeOf(windows[i]);
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!windows[i]) continue;
        SetWindowPos(windows[i], nullptr, 0, 0, sizes[i].cx + dw, sizes[i].cy + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

HWND IGraphicsWin::TopLevelWindow() { return topLevel_.Find(window_); }

bool IGraphicsWin::SetTopLevelTopmost(bool topmost) {
    HWND topLevel = TopLevelWindow();
    if (!topLevel) return false;
    RECT box{};
    if (!GetWindowRect(topLevel, &box)) return false;
    return SetWindowPos(topLevel, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, box.left, box.top,
                        box.right - box.left, box.bottom - box.top, SWP_SHOWWINDOW) != 0;
}

bool IGraphicsWin::IsTopLevelTopmost() {
    HWND topLevel = TopLevelWindow();
    return topLevel && (GetWindowLongPtrA(topLevel, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// ---- Redraw ----

void IGraphicsWin::Invalidate(const IBounds& area) {
    if (!window_) return;
    const RECT box = RectOf(area);
    InvalidateRect(window_, &box, FALSE);
}

void IGraphicsWin::Validate(const IBounds& area) {
    if (!window_) return;
    const RECT box = RectOf(area);
    ValidateRect(window_, &box);
}

void IGraphicsWin::UpdateNow() {
    if (window_) UpdateWindow(window_);
}

// The back buffer's text is clipped to the area, as the editor clips its own drawing, so the
// rest of the buffer keeps what it holds.
void IGraphicsWin::Paint() {
    RECT area{};
    if (!GetUpdateRect(window_, &area, FALSE)) return;
    HDC buffer = backBuffer_.Dc();
    const int savedState = SaveDC(buffer);
    IntersectClipRect(buffer, area.left, area.top, area.right, area.bottom);
    events_.PaintArea({area.left, area.top, area.right, area.bottom});
    RestoreDC(buffer, savedState);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    backBuffer_.CopyTo(dc, area);
    EndPaint(window_, &paint);
}

// ---- Back buffer and text ----

PixelBuffer IGraphicsWin::MakeBackBuffer(int width, int height) {
    return backBuffer_.Make(width, height);
}

void IGraphicsWin::MeasureText(const ITextStyle& style, const std::string& text, int& width,
                               int& height) {
    text_.Measure(backBuffer_.Dc(), style, text, width, height);
}

void IGraphicsWin::DrawText(const ITextStyle& style, const std::string& text,
                            const IBounds& bounds) {
    text_.Draw(backBuffer_.Dc(), style, text, bounds);
}

// ---- Pointer ----

void IGraphicsWin::CaptureMouse() {
    if (!window_) return;
    SetFocus(window_);
    SetCapture(window_);
}

void IGraphicsWin::ReleaseMouse() {
    if (!HasMouseCapture()) return;
    releasingCapture_ = true;
    ReleaseCapture();
    releasingCapture_ = false;
}

bool IGraphicsWin::HasMouseCapture() const { return window_ && GetCapture() == window_; }

void IGraphicsWin::TrackMouseLeave() {
    if (!window_) return;
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
    TrackMouseEvent(&request);
}

void IGraphicsWin::SetCursorShape(CursorShape shape) {
    SetCursor(LoadCursor(nullptr, shape == CursorShape::kResizeDiagonal ? IDC_SIZENWSE : IDC_ARROW));
}

// ---- Modal input ----

int IGraphicsWin::ShowPopupMenu(const std::vector<NativeMenuItem>& items, int x, int y) {
    return NativePopupMenu::Show(window_, items, x, y);
}

bool IGraphicsWin::ChooseFile(FileAction action, std::string& path, std::string& folder,
                              const std::string& extensions, const std::string& title) {
    if (!window_) {
        path.clear();
        return false;
    }
    return FileDialog::Choose(window_, action, path, folder, extensions, title);
}

int IGraphicsWin::ShowMessage(const std::string& text, const std::string& caption, int type) {
    return MessageBoxW(TopLevelWindow(), Widen(text).c_str(), Widen(caption).c_str(), UINT(type));
}

// ---- Value entry ----

bool IGraphicsWin::OpenEntryField(const EntryField& field) {
    return window_ && entryField_.Open(window_, ModuleInstance(), field);
}

std::string IGraphicsWin::EntryFieldText() { return entryField_.Text(); }

void IGraphicsWin::CloseEntryField() { entryField_.Close(); }

// ---- Messages ----

LRESULT CALLBACK IGraphicsWin::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        static_cast<IGraphicsWin*>(creation->lpCreateParams)->WindowCreated(window);
        return 0;
    }
    auto* editor = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!editor || editor->window_ != window) return DefWindowProcA(window, message, wParam, lParam);
    return editor->HandleMessage(message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SIZE:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_CLOSE:
        DropOpenEntry();
        CloseWindow();
        return 0;
    case WM_DESTROY:
        WindowDestroyed();
        return 0;
    case WM_TIMER:
        if (wParam != kRedrawTimer) break;
        events_.TimerTick();
        return 0;
    case WM_KEYDOWN:
        return KeyDown(wParam, lParam);
    case WM_KEYUP:
        PassToRoot(message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        events_.PointerMoved(x, y, KeysOf(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        events_.ButtonPressed(x, y, KeysOf(wParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        events_.ButtonReleased(x, y, KeysOf(wParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        events_.DoubleClicked(x, y, KeysOf(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        Wheel(wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        events_.PointerLeftWindow();
        return 0;
    case WM_CAPTURECHANGED:  // lParam: the window that takes the capture
        if (!releasingCapture_ && reinterpret_cast<HWND>(lParam) != window_) events_.MouseCaptureLost();
        return 0;
    case WM_CTLCOLOREDIT:
        if (!entryField_.IsOpen()) break;
        return entryField_.Colours(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

// The editor's controls are offered the key first; whatever they leave goes to the host's
// top-level window, so that the host's keyboard shortcuts keep working over the editor.
LRESULT IGraphicsWin::KeyDown(WPARAM wParam, LPARAM lParam) {
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(window_, &pointer);
    if (events_.KeyPressed(pointer.x, pointer.y, int(wParam))) return 0;
    PassToRoot(WM_KEYDOWN, wParam, lParam);
    return DefWindowProcA(window_, WM_KEYDOWN, wParam, lParam);
}

void IGraphicsWin::PassToRoot(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND root = GetAncestor(window_, GA_ROOT);
    if (root && root != window_) SendMessageA(root, message, wParam, lParam);
}

// The wheel reports the pointer in screen pixels; the editor wants it from its own corner.
void IGraphicsWin::Wheel(WPARAM wParam, LPARAM lParam) {
    RECT box{};
    GetWindowRect(window_, &box);
    const int x = GET_X_LPARAM(lParam) - box.left;
    const int y = GET_Y_LPARAM(lParam) - box.top;
    events_.WheelTurned(x, y, KeysOf(GET_KEYSTATE_WPARAM(wParam)), GET_WHEEL_DELTA_WPARAM(wParam));
}

}  // namespace platform::win32
