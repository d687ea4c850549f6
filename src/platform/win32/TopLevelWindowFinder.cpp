#include "platform/win32/TopLevelWindowFinder.h"

namespace platform::win32 {

namespace {

struct ClassSearch {
    const std::string* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<ClassSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    if (*search.className != name) return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

HWND TopLevelWindowFinder::Climb(HWND window) {
    while (HWND parent = GetParent(window)) window = parent;
    return window;
}

HWND TopLevelWindowFinder::FindInProcessByClass(const std::string& className) {
    ClassSearch search{&className, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A remembered handle is checked before use: a host that closes its plugin frame and makes a
// new one for the next open would otherwise leave a handle to a window that is gone.
HWND TopLevelWindowFinder::Find(HWND editor) {
    if (found_ && IsWindow(found_) && (!editor || Climb(editor) == found_)) return found_;
    found_ = nullptr;
    if (editor) {
        found_ = Climb(editor);
        char name[256] = {};
        GetClassNameA(found_, name, sizeof name);
        className_ = name;
    } else if (!className_.empty()) {
        found_ = FindInProcessByClass(className_);
    }
    return found_;
}

}  // namespace platform::win32
