/*
 * Turns parsed input steps into synthetic Windows input on a worker thread, and reads back the
 * popup menus and dialogs those steps open. Check validates the words through InputStep and
 * rejects what this platform cannot do. Start hands the steps to the worker through pending_ and
 * the wake_ event. Work then runs them one at a time through RunStep, which converts the editor's
 * client coordinates to screen points with the locator and sends mouse and key events with
 * SendInput. Menu and dialog steps poll this process's visible top-level windows by class, and the
 * read steps append lines to findings_, which the host reads only after busy_ turns false.
 */
#include "InputDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Pause after every step; PressButton also adds it to the double-click window as a margin.
constexpr DWORD kStepPauseMs = 40;
// Short pause between events within one step: before a press, between drag moves, after each wheel
// notch and after each typed character.
constexpr DWORD kDragMovePauseMs = 15;
// Number of drag moves used when a drag step gives no fifth number.
constexpr int kDefaultDragMoves = 8;
// How long WaitForWindowOfClass looks for a popup menu, and for a dialog, before the step fails.
constexpr DWORD kMenuWaitMs = 5000;
constexpr DWORD kDialogWaitMs = 15000;
// Extra wait after a dialog is found, before read-dialog reads it or the next step runs.
constexpr DWORD kDialogSettleMs = 1000;
// Interval between window searches; the wait limits count only these sleeps, so 5000 ms is 250
// searches.
constexpr DWORD kPollMs = 20;

// Looks the name up in the table first, by exact, case-sensitive match; otherwise a single letter
// or digit becomes its upper-case character, which is its virtual-key code ("q" gives 'Q', 0x51).
// Anything else gives 0, which Performs treats as a key that is not understood.
WORD VirtualKeyOf(const std::string& name) {
    static const struct {
        const char* name;
        WORD key;
    } kNamed[] = {{"Down", VK_DOWN},     {"Up", VK_UP},         {"Left", VK_LEFT},
                  {"Right", VK_RIGHT},   {"Return", VK_RETURN}, {"Escape", VK_ESCAPE},
                  {"Tab", VK_TAB},       {"Space", VK_SPACE},   {"Backspace", VK_BACK},
                  {"F5", VK_F5},         {"Insert", VK_INSERT}};
    for (const auto& named : kNamed) {
        if (name == named.name) return named.key;
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return WORD(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return 0;
}

// A key name, or "Shift+" and a key name: the key pressed while Shift is held.
struct KeyChord {
    WORD key = 0;
    bool shift = false;
};

// rfind at position 0 can only match at the start, so this is a starts-with test: "Shift+Tab"
// gives VK_TAB with shift, while "Shift+" alone gives key 0.
KeyChord KeyChordOf(const std::string& name) {
    const std::string shiftPrefix = "Shift+";
    if (name.rfind(shiftPrefix, 0) == 0) return {VirtualKeyOf(name.substr(shiftPrefix.size())), true};
    return {VirtualKeyOf(name), false};
}

// The steps of the shared grammar that need what only another platform has.
bool Performs(const InputStep& step) {
    if (step.verb == "shift-wheel" || step.verb == "paste" || step.verb == "wait-window") return false;
    // Every other verb passes; a key step passes only when its name, after an optional Shift+
    // prefix, maps to a virtual key.
    return step.verb != "key" || KeyChordOf(step.text).key != 0;
}

// Without MOUSEEVENTF_ABSOLUTE, dx and dy are a relative motion; callers that pass only button
// flags leave them 0, so the press happens wherever the pointer already is.
void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// Absolute coordinates are 0..65535 across the screen; the system maps them back with
// (value × screen size) >> 16, which this rounding inverts exactly. Buttons pressed or
// released there go in the same event, so that they carry the place: under Wine a button
// sent apart from the move could still be reported where the pointer was before.
void MovePointer(POINT screen, DWORD buttons = 0) {
    // Worked example for a 1920-wide screen and x = 100: (6553600 + 1919) / 1920 = 3414, and 3414
    // × 1920 >> 16 is 100 again; plain division would give 3413, which maps back to 99.
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons,
              (screen.x * 65536 + width - 1) / width, (screen.y * 65536 + height - 1) / height);
}

// A virtual-key event with no scan code; a key step sends it twice, down and then up.
void SendKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// The character goes as a Unicode packet in wScan with no virtual key, and press and release go in
// one SendInput call so no other input falls between them. A character outside the Basic
// Multilingual Plane arrives here as two UTF-16 units, each sent as its own press and release.
void SendCharacter(wchar_t character) {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = character;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof inputs[0]);
}

// Two calls: the first measures the UTF-16 length and the second converts; a failed or empty
// conversion gives an empty string.
std::wstring Widen(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), wide.data(), length);
    return wide;
}

// The same two-pass conversion, from UTF-16 back to UTF-8.
std::string Narrow(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Line feeds and tabs written as \n and \t, so that a text stays on one output line.
std::string Escaped(const std::string& text) {
    // Carriage returns are dropped, so "a\r\nb" becomes a\nb.
    std::string escaped;
    for (char c : text) {
        if (c == '\n') escaped += "\\n";
        else if (c == '\t') escaped += "\\t";
        else if (c != '\r') escaped += c;
    }
    return escaped;
}

std::string WindowText(HWND window) {
    // Text longer than the buffer is cut at 4095 characters.
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, int(std::size(text)));
    return Narrow(text);
}

// Context for MatchVisibleWindow: the class to look for going in, and the first matching window
// coming out (null until one is found).
struct DialogSearch {
    const char* className;
    HWND found;
};

// Called by EnumWindows for each top-level window; only a visible window of this process whose
// class matches exactly counts, and returning FALSE ends the enumeration at the first match.
BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<DialogSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        std::string(name) != search.className) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

// EnumChildWindows callback: gathers the text of every Static control (class compared without
// regard to case), skipping empty ones, in enumeration order; it always returns TRUE, so every
// child, nested ones too, is visited.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM context) {
    auto& texts = *reinterpret_cast<std::vector<std::string>*>(context);
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (_stricmp(name, "Static") == 0) {
        const std::string text = WindowText(child);
        if (!text.empty()) texts.push_back(text);
    }
    return TRUE;
}

}  // namespace

// wake_ is an auto-reset event, so each SetEvent releases one wait in Work; the worker starts at
// once and blocks on the event until Start or the destructor signals it.
InputDriver::InputDriver() : wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    worker_ = CreateThread(nullptr, 0, &ThreadEntry, this, 0, nullptr);
}

InputDriver::~InputDriver() {
    // stopping_ is set before the signal, so the woken worker returns and RunSteps stops before
    // its next step; the wait for the thread is capped at 10 s.
    stopping_ = true;
    SetEvent(wake_);
    if (worker_) {
        WaitForSingleObject(worker_, 10000);
        CloseHandle(worker_);
    }
    CloseHandle(wake_);
}

// Parse errors come from InputStep::ParseAll; a step it accepts but this platform cannot perform
// is reported with the word at the same index.
bool InputDriver::Check(const std::vector<std::string>& words, std::vector<InputStep>& steps,
                        std::string& error) {
    if (!InputStep::ParseAll(words, steps, error)) return false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!Performs(steps[i])) {
            error = "input step not understood: " + words[i];
            return false;
        }
    }
    return true;
}

void InputDriver::Start(std::vector<InputStep> steps, WindowLocator locator, void* context) {
    // A call made while steps are still running is ignored. error_ and findings_ are cleared and
    // the rest is stored before busy_ turns true and the event is set, so the worker sees the
    // whole new job.
    if (busy_) return;
    error_.clear();
    findings_.clear();
    pending_ = std::move(steps);
    locator_ = locator;
    context_ = context;
    busy_ = true;
    SetEvent(wake_);
}

// Empty while busy, so a result from the running job is never read half-written.
std::string InputDriver::Error() const { return busy_ ? std::string() : error_; }

std::vector<std::string> InputDriver::Findings() const {
    return busy_ ? std::vector<std::string>() : findings_;
}

DWORD WINAPI InputDriver::ThreadEntry(void* self) {
    static_cast<InputDriver*>(self)->Work();
    return 0;
}

void InputDriver::Work() {
    for (;;) {
        WaitForSingleObject(wake_, INFINITE);
        if (stopping_) return;
        // A wake with busy_ false, such as a spare signal, just waits again; busy_ is cleared only
        // after RunSteps returns, and that is what lets Error and Findings hand out results.
        if (!busy_) continue;
        RunSteps(pending_);
        busy_ = false;
    }
}

// Stops at the first step that fails, leaving error_ set, or when the driver is being destroyed;
// each completed step is followed by kStepPauseMs.
void InputDriver::RunSteps(const std::vector<InputStep>& steps) {
    for (const InputStep& step : steps) {
        if (stopping_ || !RunStep(step)) return;
        Sleep(kStepPauseMs);
    }
}

// The numbers are client coordinates of whatever window the locator returns at this moment;
// without a locator or a window they are used unchanged as screen coordinates.
POINT InputDriver::ScreenPointOf(int x, int y) const {
    POINT point{x, y};
    if (HWND editor = locator_ ? locator_(context_) : nullptr) ClientToScreen(editor, &point);
    return point;
}

// Numbers are indexed as the verb needs them: the point at 0 and 1, a drag's target at 2 and 3 and
// its move count at 4, the wheel notches at 2, the wait time at 0. Only a menu or dialog wait that
// times out returns false; verbs not listed here do nothing.
bool InputDriver::RunStep(const InputStep& step) {
    const auto& a = step.numbers;
    const auto at = [&](std::size_t first) { return ScreenPointOf(a[first], a[first + 1]); };
    if (step.verb == "move") {
        MovePointer(at(0));
    } else if (step.verb == "down" || step.verb == "up") {
        MovePointer(at(0), step.verb == "down" ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    } else if (step.verb == "click") {
        PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, at(0));
    } else if (step.verb == "rclick") {
        PressButton(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, at(0));
    } else if (step.verb == "dblclick") {
        // Both clicks go without pauses and without PressButton, so they fall well inside the
        // double-click time; they do not update lastClickTime_.
        MovePointer(at(0));
        Sleep(kDragMovePauseMs);
        for (int i = 0; i < 2; ++i) {
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            SendMouse(MOUSEEVENTF_LEFTUP);
        }
    } else if (step.verb == "drag") {
        const POINT from = at(0);
        const POINT to = at(2);
        // A move count below 1 is raised to 1.
        const int moves = a.size() > 4 ? std::max(1, a[4]) : kDefaultDragMoves;
        MovePointer(from);
        Sleep(kDragMovePauseMs);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        for (int i = 1; i <= moves; ++i) {
            Sleep(kDragMovePauseMs);
            // Each move covers i/moves of the way: from (0,0) to (80,40) in 8 moves gives (10,5),
            // (20,10) … (80,40), and the last move always lands exactly on the target.
            MovePointer({from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
        }
        Sleep(kDragMovePauseMs);
        SendMouse(MOUSEEVENTF_LEFTUP);
    } else if (step.verb == "wheel" || step.verb == "ctrl-wheel") {
        const bool ctrl = step.verb == "ctrl-wheel";
        MovePointer(at(0));
        Sleep(kDragMovePauseMs);
        // Ctrl is held across all the notches, so each wheel event carries it.
        if (ctrl) SendKey(VK_CONTROL, true);
        // One event per notch, as a wheel with detents gives them (and as X11 delivers them).
        for (int notch = 0; notch < std::abs(a[2]); ++notch) {
            // A notch count of -3 sends three events of -WHEEL_DELTA; the negative value passes
            // through the DWORD cast as its bit pattern.
            SendMouse(MOUSEEVENTF_WHEEL, 0, 0, DWORD(a[2] > 0 ? WHEEL_DELTA : -WHEEL_DELTA));
            Sleep(kDragMovePauseMs);
        }
        if (ctrl) SendKey(VK_CONTROL, false);
    } else if (step.verb == "key") {
        const KeyChord chord = KeyChordOf(step.text);
        // Shift goes down before the key and comes up after it.
        if (chord.shift) SendKey(VK_SHIFT, true);
        SendKey(chord.key, true);
        SendKey(chord.key, false);
        if (chord.shift) SendKey(VK_SHIFT, false);
    } else if (step.verb == "type") {
        for (wchar_t character : Widen(step.text)) {
            SendCharacter(character);
            Sleep(kDragMovePauseMs);
        }
    } else if (step.verb == "wait") {
        // A negative wait is treated as 0.
        Sleep(DWORD(std::max(0, a[0])));
    } else if (step.verb == "wait-menu" || step.verb == "read-menu") {
        HWND menu = nullptr;
        if (!WaitForWindowOfClass("#32768", menu)) return false;
        if (step.verb == "read-menu") ReadMenu(menu);
    } else if (step.verb == "wait-dialog" || step.verb == "read-dialog") {
        HWND dialog = nullptr;
        if (!WaitForWindowOfClass("#32770", dialog)) return false;
        // The dialog counts as found as soon as it is visible; this pause gives it time before it
        // is read or a later step acts on it.
        Sleep(kDialogSettleMs);
        if (step.verb == "read-dialog") ReadDialog(dialog);
    }
    return true;
}

// A click is a single click: one that would follow the last one closely enough, in time and
// place, to make the system report a double click waits until it no longer does.
void InputDriver::PressButton(DWORD downFlag, DWORD upFlag, POINT screen) {
    // Distances use the system's double-click rectangle; lastClickPoint_ starts at (-1000,-1000)
    // and lastClickTime_ at 0, so the first click does not wait.
    const bool closeBy = std::abs(screen.x - lastClickPoint_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                      std::abs(screen.y - lastClickPoint_.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
    // Example: double-click time 500 ms, last click at 10000 ms, now 10200 ms at the same place:
    // the click waits 10000 + 500 + 40 - 10200 = 340 ms.
    const ULONGLONG doubleClickEnd = lastClickTime_ + GetDoubleClickTime() + kStepPauseMs;
    const ULONGLONG now = GetTickCount64();
    if (closeBy && now < doubleClickEnd) Sleep(DWORD(doubleClickEnd - now));
    MovePointer(screen);
    Sleep(kDragMovePauseMs);
    SendMouse(downFlag);
    Sleep(kDragMovePauseMs);
    SendMouse(upFlag);
    // The time is taken after the release, so the next check measures from the end of this click.
    lastClickTime_ = GetTickCount64();
    lastClickPoint_ = screen;
}

// Searches every kPollMs until the window appears; on timeout error_ names what was missing and
// the step fails, which stops the remaining steps.
bool InputDriver::WaitForWindowOfClass(const char* className, HWND& found) {
    const bool isMenu = std::string(className) == "#32768";
    const DWORD limit = isMenu ? kMenuWaitMs : kDialogWaitMs;
    for (DWORD waited = 0; waited < limit; waited += kPollMs) {
        DialogSearch search{className, nullptr};
        EnumWindows(&MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            found = search.found;
            return true;
        }
        Sleep(kPollMs);
    }
    error_ = std::string("no ") + (isMenu ? "popup menu" : "dialog") + " appeared";
    return false;
}

// The open popup menu's items as the user sees them, each with its check mark.
void InputDriver::ReadMenu(HWND menuWindow) {
    // MN_GETHMENU asks the menu window for its menu handle; without one, no items are reported.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        // Separators give no finding.
        if (state & MF_SEPARATOR) continue;
        wchar_t text[256] = {};
        // Item text is cut at 255 characters.
        GetMenuStringW(menu, UINT(i), text, int(std::size(text)), MF_BYPOSITION);
        findings_.push_back("menu item: " + Narrow(text) +
                            ((state & MF_CHECKED) ? " (checked)" : " (not checked)"));
    }
}

// Adds findings in a fixed order: caption, owner, topmost, then each static text. The owner counts
// as the editor's when it is the root ancestor of the window the locator returns now.
void InputDriver::ReadDialog(HWND dialog) {
    HWND editor = locator_ ? locator_(context_) : nullptr;
    HWND topLevel = editor ? GetAncestor(editor, GA_ROOT) : nullptr;
    HWND owner = GetWindow(dialog, GW_OWNER);
    const bool topmost = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    std::vector<std::string> texts;
    EnumChildWindows(dialog, &CollectStaticText, reinterpret_cast<LPARAM>(&texts));
    findings_.push_back("dialog caption: " + Escaped(WindowText(dialog)));
    findings_.push_back(std::string("dialog owner: ") +
                        (owner && owner == topLevel ? "the editor's top-level window"
                         : owner                    ? "another window"
                                                    : "none"));
    findings_.push_back(std::string("dialog topmost: ") + (topmost ? "yes" : "no"));
    for (const std::string& text : texts) findings_.push_back("dialog text: " + Escaped(text));
}
