/*
 * Reference-counts the window class shared by all editor windows: the Acquire that raises the
 * count from zero registers it, and the Release that brings it back to zero unregisters it. A
 * failed registration takes its count back, so the next Acquire tries again.
 */
#include "platform/win32/EditorWindowClass.h"

namespace platform::win32 {

bool EditorWindowClass::Acquire(HINSTANCE module, WNDPROC procedure) {
    if (openWindows_++ > 0) return true;
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kName;
    if (RegisterClassA(&windowClass) != 0) return true;
    --openWindows_;
    return false;
}

void EditorWindowClass::Release(HINSTANCE module) {
    if (openWindows_ <= 0) return;
    if (--openWindows_ == 0) UnregisterClassA(kName, module);
}

}  // namespace platform::win32
