/*
 * Builds and runs the top-level frame that a VST editor opens in. Open sizes the frame from
 * effEditGetRect, can add a STATIC container child, and passes the parent's handle to effEditOpen.
 * The window procedure finds the object through GWLP_USERDATA, which Open sets after creation and
 * Close clears before destruction; outside that span messages go to DefWindowProcA. Size requests
 * are posted to the frame as a private message and applied later in the message loop to the frame
 * and the container. editorOpen_ records whether effEditClose is still owed, and Abandon clears it
 * so closing does not call the effect.
 */
#include "EditorHostWindow.h"

#include "../Dispatch.h"

#include <cstdio>

namespace {

// A private message in the WM_APP range; wParam carries the requested client width and lParam the
// height.
constexpr UINT kResizeRequest = WM_APP + 1;
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kFrameLeft = 20;
constexpr int kFrameTop = 20;
constexpr int kFallbackWidth = 400;
constexpr int kFallbackHeight = 300;

// Registration is attempted until it succeeds once; after that the static flag skips it, and the
// procedure from the first successful call stays the class's procedure. A failed attempt leaves
// the flag false, so the next Open tries again.
bool RegisterFrameClass(WNDPROC procedure) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = procedure;
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The standard system-colour value plus one, used as the class background brush.
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frameClass.lpszClassName = EditorHostWindow::kClassName;
    registered = RegisterClassA(&frameClass) != 0;
    return registered;
}

}  // namespace

EditorHostWindow::EditorHostWindow(vst::AEffect& effect, Layout layout)
    : effect_(effect), layout_(layout) {}

EditorHostWindow::~EditorHostWindow() { Close(); }

bool EditorHostWindow::Open(vst::VstIntPtr& answer) {
    answer = 0;
    // Open refuses when a frame already exists or the class cannot be registered; answer stays 0
    // in both cases.
    if (frame_ || !RegisterFrameClass(&Procedure)) return false;
    vst::ERect* rect = nullptr;
    // The module may leave rect null, and then the frame gets the 400x300 fallback client size.
    Dispatch(effect_, vst::effEditGetRect, 0, 0, &rect);
    const int width = rect ? rect->right - rect->left : kFallbackWidth;
    const int height = rect ? rect->bottom - rect->top : kFallbackHeight;
    RECT outer{0, 0, width, height};
    // The client size is grown to the outer size for kFrameStyle, so the frame's client area comes
    // out at exactly width x height.
    AdjustWindowRectEx(&outer, kFrameStyle, FALSE, 0);
    frame_ = CreateWindowExA(0, kClassName, "Morvane Host", kFrameStyle, kFrameLeft, kFrameTop,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (!frame_) return false;
    // The pointer is stored only after CreateWindowExA returns, so the messages sent during
    // creation go to DefWindowProcA.
    SetWindowLongPtrA(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (layout_.nested) {
        // The container fills the client area from (0,0) at the editor's size.
        container_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                     frame_, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ShowWindow(frame_, SW_SHOW);
    SetForegroundWindow(frame_);
    // In the nested layout the editor's parent is the container; otherwise it is the frame.
    answer = Dispatch(effect_, vst::effEditOpen, 0, 0, container_ ? container_ : frame_);
    editorOpen_ = answer != 0;
    // editorOpen_ is false here, so the Close that tears down the frame sends no effEditClose.
    if (!editorOpen_) {
        Close();
        return false;
    }
    UpdateWindow(frame_);
    return true;
}

void EditorHostWindow::Close() {
    // effEditClose goes only to an editor that effEditOpen opened, and only once, since the flag
    // is cleared right after.
    if (editorOpen_) Dispatch(effect_, vst::effEditClose);
    editorOpen_ = false;
    if (frame_) {
        // The pointer is cleared before DestroyWindow, so the destruction messages take the
        // DefWindowProcA path and never reach Handle or Close again.
        SetWindowLongPtrA(frame_, GWLP_USERDATA, 0);
        DestroyWindow(frame_);
    }
    frame_ = nullptr;
    container_ = nullptr;
}

void EditorHostWindow::Abandon() {
    editorOpen_ = false;
    Close();
}

HWND EditorHostWindow::Editor() const {
    HWND parent = container_ ? container_ : frame_;
    // The editor is found by its window class among the parent's children, and only a direct child
    // of that class counts.
    return parent ? FindWindowExA(parent, nullptr, "IEffectWndClass", nullptr) : nullptr;
}

SIZE EditorHostWindow::ClientSize() const {
    RECT client{};
    if (frame_) GetClientRect(frame_, &client);
    return {client.right - client.left, client.bottom - client.top};
}

SIZE EditorHostWindow::ContainerSize() const {
    RECT client{};
    if (container_) GetClientRect(container_, &client);
    // A client rect starts at 0,0, so right and bottom are the container's size; without a
    // container both stay 0.
    return {client.right, client.bottom};
}

void EditorHostWindow::RequestClientSize(int width, int height) {
    if (frame_ && !layout_.ignoresSizeRequests) {
        // The resize is posted rather than applied here, so it runs in the message loop after the
        // module's own resizing; with ignoresSizeRequests, or no frame, the request is dropped.
        PostMessageA(frame_, kResizeRequest, WPARAM(width), LPARAM(height));
    }
}

void EditorHostWindow::ResizeClient(int width, int height) {
    RECT outer{0, 0, width, height};
    // The frame's current style and extended style are read back, so the outer size still matches
    // if either has changed since creation.
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(frame_, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(frame_, GWL_EXSTYLE)));
    SetWindowPos(frame_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (container_) {
        // The container is kept at the same client size, so a nested editor has room for its new
        // size.
        SetWindowPos(container_, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CALLBACK EditorHostWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    auto* host = reinterpret_cast<EditorHostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages before the pointer is set or after it is cleared are handled by default processing.
    if (!host) return DefWindowProcA(window, message, wParam, lParam);
    return host->Handle(message, wParam, lParam);
}

LRESULT EditorHostWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kResizeRequest:
        ResizeClient(int(wParam), int(lParam));
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The key's virtual-key code is printed in hex and flushed at once, so a driving script
        // can match it against the input it sent.
        std::printf("host window: %s 0x%02X\n", message == WM_KEYDOWN ? "key down" : "key up",
                    unsigned(wParam));
        std::fflush(stdout);
        return 0;
    case WM_CLOSE:
        // WM_CLOSE closes the editor and destroys the frame through Close instead of default
        // processing, so effEditClose comes first; the object remains with frame_ null and IsOpen
        // false.
        Close();
        return 0;
    default:
        return DefWindowProcA(frame_, message, wParam, lParam);
    }
}
