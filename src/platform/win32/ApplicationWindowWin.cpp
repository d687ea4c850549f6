/*
 * Creates and runs a top-level frame window whose client area has a requested size, reporting to
 * an ApplicationWindowEvents object and keeping a readable failure reason. Create registers the
 * window class once per process, sizes the outer frame from the client size and stores the object
 * pointer in the window's user data, which the static Procedure uses to forward messages to
 * Handle. Run holds the events object only while its message loop runs; moves, session end and
 * closing are reported through it. WM_CLOSE reports Closing, destroys the frame and posts the quit
 * message that ends Run.
 */
#include "platform/win32/ApplicationWindowWin.h"

namespace platform::win32 {

namespace {

constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The icon's number in the version resource (packaging/windows/VersionInfo.rc.in).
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
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    frameClass.lpszClassName = ApplicationWindowWin::kClassName;
    registered = RegisterClassA(&frameClass) != 0;
    return registered;
}

}  // namespace

ApplicationWindowWin::~ApplicationWindowWin() {
    if (frame_) DestroyWindow(frame_);
}

bool ApplicationWindowWin::Create(const std::string& title, int width, int height,
                                  const WindowPlacement& placement) {
    // The fault text is set first and cleared only on success, so every early return leaves a
    // reason readable through Fault.
    fault_ = "The window could not be made.";
    if (frame_ || !RegisterFrameClass(&Procedure)) return false;
    const DWORD extendedStyle = placement.alwaysOnTop ? WS_EX_TOPMOST : 0;
    // After AdjustWindowRectEx, left and top are negative offsets and the rectangle spans the
    // whole frame needed around a client area of width by height.
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kFrameStyle, FALSE, extendedStyle);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    // A saved place is used only when both coordinates are present and the point lies on some
    // monitor; otherwise the system chooses the position.
    if (placement.x && placement.y &&
        MonitorFromPoint(POINT{*placement.x, *placement.y}, MONITOR_DEFAULTTONULL)) {
        // Placement names the client area's corner, so the negative offsets move the frame out
        // until the client area lands on that point.
        x = *placement.x + outer.left;
        y = *placement.y + outer.top;
    }
    frame_ = CreateWindowExA(extendedStyle, kClassName, title.c_str(), kFrameStyle | WS_CLIPCHILDREN, x,
                             y, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!frame_) return false;
    // Messages sent during CreateWindowExA arrive before this and go to the default procedure.
    SetWindowLongPtrA(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    fault_.clear();
    return true;
}

void ApplicationWindowWin::Show() {
    ShowWindow(frame_, SW_SHOW);
    SetForegroundWindow(frame_);
    UpdateWindow(frame_);
    ReportPosition();
}

void ApplicationWindowWin::Run(ApplicationWindowEvents& events) {
    events_ = &events;
    // Show's own report happens before events_ is set and so reports nothing; this call gives the
    // events object the starting position.
    ReportPosition();
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Clearing the pointer after the loop stops any later message from reaching the caller's
    // events object once Run has returned.
    events_ = nullptr;
}

void ApplicationWindowWin::Close() {
    if (frame_) PostMessageA(frame_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK ApplicationWindowWin::Procedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    auto* self = reinterpret_cast<ApplicationWindowWin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

void ApplicationWindowWin::ReportPosition() {
    POINT origin{0, 0};
    // Nothing is reported while the frame is minimized or outside Run; the point reported is the
    // client area's top-left corner in screen coordinates.
    if (events_ && !IsIconic(frame_) && ClientToScreen(frame_, &origin)) {
        events_->Moved(origin.x, origin.y);
    }
}

LRESULT ApplicationWindowWin::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOVE:
        ReportPosition();
        return 0;
    case WM_ENDSESSION:
        // A zero wParam means the session is not ending after all, so nothing is reported.
        if (wParam && events_) events_->SessionEnding();
        return 0;
    case WM_CLOSE: {
        if (events_) events_->Closing();
        // frame_ and the user data are cleared before DestroyWindow, so destruction messages go to
        // the default procedure and the destructor does not destroy the window again.
        HWND frame = frame_;
        frame_ = nullptr;
        SetWindowLongPtrA(frame, GWLP_USERDATA, 0);
        DestroyWindow(frame);
        PostQuitMessage(0);
        return 0;
    }
    default:
        return DefWindowProcA(frame_, message, wParam, lParam);
    }
}

}  // namespace platform::win32
