/*
 * Creates and runs a top-level frame window whose client area has a requested size. Create
 * registers the window class once per process, sizes the outer frame from the client size and
 * stores the object pointer in the window's user data; the static Procedure reads that pointer
 * back and forwards each message to Handle. Show makes the frame visible and reports where the
 * client area sits, Run pumps messages until WM_QUIT, and WM_CLOSE runs the closing callback
 * before destroying the frame and posting the quit message. Create must succeed before Show or Run
 * are useful.
 */
#include "platform/win32/ApplicationWindow.h"

namespace platform::win32 {

namespace {

constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The icon's number in ApplicationResources.rc.
constexpr int kApplicationIconId = 1;

bool RegisterFrameClass(WNDPROC procedure) {
    // The flag turns true only after a successful registration, so a failed attempt is retried by
    // the next Create.
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = procedure;
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frameClass.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kApplicationIconId));
    // System colour brushes are given as the colour index plus one.
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    frameClass.lpszClassName = ApplicationWindow::kClassName;
    registered = RegisterClassA(&frameClass) != 0;
    return registered;
}

}  // namespace

ApplicationWindow::~ApplicationWindow() {
    if (frame_) DestroyWindow(frame_);
}

bool ApplicationWindow::Create(const char* title, int clientWidth, int clientHeight,
                               const Placement& placement) {
    // A second Create on the same object, or a class that could not be registered, returns false
    // and leaves any existing frame alone.
    if (frame_ || !RegisterFrameClass(&Procedure)) return false;
    const DWORD extendedStyle = placement.alwaysOnTop ? WS_EX_TOPMOST : 0;
    RECT outer{0, 0, clientWidth, clientHeight};
    // The rectangle grows by the borders and caption, so left and top become negative and right
    // minus left is the outer width the frame needs for the requested client width.
    AdjustWindowRectEx(&outer, kFrameStyle, FALSE, extendedStyle);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    // A saved place is used only when both coordinates are present and the point lies on some
    // monitor; otherwise the system chooses the position.
    if (placement.x && placement.y &&
        MonitorFromPoint(POINT{*placement.x, *placement.y}, MONITOR_DEFAULTTONULL)) {
        // Placement names the client area's corner, so adding the negative left and top offsets
        // moves the frame out until the client area lands exactly on that point.
        x = *placement.x + outer.left;
        y = *placement.y + outer.top;
    }
    frame_ = CreateWindowExA(extendedStyle, kClassName, title, kFrameStyle | WS_CLIPCHILDREN, x,
                             y, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!frame_) return false;
    // Messages sent during CreateWindowExA arrive before this, so Procedure finds no object and
    // passes them to the default procedure.
    SetWindowLongPtrA(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void ApplicationWindow::Show() {
    ShowWindow(frame_, SW_SHOW);
    SetForegroundWindow(frame_);
    UpdateWindow(frame_);
    ReportPosition();
}

int ApplicationWindow::Run(std::function<void()> beforeClosing) {
    beforeClosing_ = std::move(beforeClosing);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The WM_QUIT message carries the code passed to PostQuitMessage, which Handle sets to 0.
    return int(message.wParam);
}

void ApplicationWindow::Close() {
    if (frame_) PostMessageA(frame_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK ApplicationWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

void ApplicationWindow::ReportPosition() {
    POINT origin{0, 0};
    // Nothing is reported while the frame is minimized or no callback is set; the value reported
    // is the client area's top-left corner in screen coordinates.
    if (moved_ && !IsIconic(frame_) && ClientToScreen(frame_, &origin)) moved_(origin.x, origin.y);
}

LRESULT ApplicationWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOVE:
        ReportPosition();
        return 0;
    case WM_ENDSESSION:
        if (wParam && sessionEnding_) sessionEnding_();
        return 0;
    case WM_CLOSE: {
        if (beforeClosing_) beforeClosing_();
        // frame_ and the user data are cleared before DestroyWindow, so messages sent during
        // destruction go to the default procedure and the destructor will not destroy the window a
        // second time.
        HWND frame = frame_;
        frame_ = nullptr;
        SetWindowLongPtrA(frame, GWLP_USERDATA, 0);
        DestroyWindow(frame);
        PostQuitMessage(0);
        return 0;
    }
    default:
        // Messages not handled here get the system's default behaviour for the frame.
        return DefWindowProcA(frame_, message, wParam, lParam);
    }
}

}  // namespace platform::win32
