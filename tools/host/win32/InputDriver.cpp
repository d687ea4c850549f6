#include "InputDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

constexpr DWORD kStepPauseMs = 40;
constexpr DWORD kDragMovePauseMs = 15;
constexpr int kDefaultDragMoves = 8;
constexpr DWORD kMenuWaitMs = 5000;
constexpr DWORD kDialogWaitMs = 15000;
constexpr DWORD kDialogSettleMs = 1000;
constexpr DWORD kPollMs = 20;

struct Step {
    std::string verb;
    std::vector<std::string> arguments;
};

Step Parse(const std::string& word) {
    Step step;
    const auto colon = word.find(':');
    step.verb = word.substr(0, colon);
    if (colon == std::string::npos) return step;
    const std::string rest = word.substr(colon + 1);
    if (step.verb == "type" || step.verb == "key") {
        step.arguments.push_back(rest);
        return step;
    }
    std::istringstream parts(rest);
    for (std::string part; std::getline(parts, part, ',');) step.arguments.push_back(part);
    return step;
}

bool AllNumbers(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        char* end = nullptr;
        std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0') return false;
    }
    return true;
}

int Number(const std::string& word) { return int(std::strtol(word.c_str(), nullptr, 10)); }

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

KeyChord KeyChordOf(const std::string& name) {
    const std::string shiftPrefix = "Shift+";
    if (name.rfind(shiftPrefix, 0) == 0) return {VirtualKeyOf(name.substr(shiftPrefix.size())), true};
    return {VirtualKeyOf(name), false};
}

// The arguments each verb takes: a count of numbers, or -1 for one free word.
int ArgumentsOf(const std::string& verb, bool& known) {
    static const struct {
        const char* verb;
        int numbers;
    } kVerbs[] = {{"move", 2},      {"down", 2},     {"up", 2},      {"click", 2},
                  {"rclick", 2},    {"dblclick", 2}, {"drag", 4},    {"wheel", 3},
                  {"ctrl-wheel", 3}, {"key", -1},    {"type", -1},   {"wait", 1},
                  {"wait-menu", 0}, {"read-menu", 0}, {"wait-dialog", 0},
                  {"read-dialog", 0}};
    for (const auto& entry : kVerbs) {
        if (verb == entry.verb) {
            known = true;
            return entry.numbers;
        }
    }
    known = false;
    return 0;
}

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
// (value × screen size) >> 16, which this rounding inverts exactly.
void MovePointer(POINT screen) {
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (screen.x * 65536 + width - 1) / width,
              (screen.y * 65536 + height - 1) / height);
}

void SendKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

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

std::wstring Widen(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Line feeds and tabs written as \n and \t, so that a text stays on one output line.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\n') escaped += "\\n";
        else if (c == '\t') escaped += "\\t";
        else if (c != '\r') escaped += c;
    }
    return escaped;
}

std::string WindowText(HWND window) {
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, int(std::size(text)));
    return Narrow(text);
}

struct DialogSearch {
    const char* className;
    HWND found;
};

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

InputDriver::InputDriver() : wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    worker_ = CreateThread(nullptr, 0, &ThreadEntry, this, 0, nullptr);
}

InputDriver::~InputDriver() {
    stopping_ = true;
    SetEvent(wake_);
    if (worker_) {
        WaitForSingleObject(worker_, 10000);
        CloseHandle(worker_);
    }
    CloseHandle(wake_);
}

bool InputDriver::Check(const std::vector<std::string>& steps, std::string& error) {
    for (const std::string& word : steps) {
        const Step step = Parse(word);
        bool known = false;
        const int numbers = ArgumentsOf(step.verb, known);
        bool fits = known;
        if (known && numbers >= 0) {
            const bool optionalMoves = step.verb == "drag" && step.arguments.size() == 5;
            fits = (step.arguments.size() == std::size_t(numbers) || optionalMoves) &&
                   AllNumbers(step.arguments);
        } else if (known) {
            fits = step.arguments.size() == 1 && !step.arguments[0].empty() &&
                   (step.verb != "key" || KeyChordOf(step.arguments[0]).key != 0);
        }
        if (!fits) {
            error = "input step not understood: " + word;
            return false;
        }
    }
    return true;
}

void InputDriver::Start(std::vector<std::string> steps, WindowLocator locator, void* context) {
    if (busy_) return;
    error_.clear();
    findings_.clear();
    pending_ = std::move(steps);
    locator_ = locator;
    context_ = context;
    busy_ = true;
    SetEvent(wake_);
}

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
        if (!busy_) continue;
        RunSteps(pending_);
        busy_ = false;
    }
}

void InputDriver::RunSteps(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        if (stopping_ || !RunStep(step)) return;
        Sleep(kStepPauseMs);
    }
}

POINT InputDriver::ScreenPointOf(int x, int y) const {
    POINT point{x, y};
    if (HWND editor = locator_ ? locator_(context_) : nullptr) ClientToScreen(editor, &point);
    return point;
}

bool InputDriver::RunStep(const std::string& word) {
    const Step step = Parse(word);
    const auto& a = step.arguments;
    const auto at = [&](std::size_t first) { return ScreenPointOf(Number(a[first]), Number(a[first + 1])); };
    if (step.verb == "move") {
        MovePointer(at(0));
    } else if (step.verb == "down" || step.verb == "up") {
        MovePointer(at(0));
        SendMouse(step.verb == "down" ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    } else if (step.verb == "click") {
        PressButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, at(0));
    } else if (step.verb == "rclick") {
        PressButton(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, at(0));
    } else if (step.verb == "dblclick") {
        MovePointer(at(0));
        Sleep(kDragMovePauseMs);
        for (int i = 0; i < 2; ++i) {
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            SendMouse(MOUSEEVENTF_LEFTUP);
        }
    } else if (step.verb == "drag") {
        const POINT from = at(0);
        const POINT to = at(2);
        const int moves = a.size() > 4 ? std::max(1, Number(a[4])) : kDefaultDragMoves;
        MovePointer(from);
        Sleep(kDragMovePauseMs);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        for (int i = 1; i <= moves; ++i) {
            Sleep(kDragMovePauseMs);
            MovePointer({from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
        }
        Sleep(kDragMovePauseMs);
        SendMouse(MOUSEEVENTF_LEFTUP);
    } else if (step.verb == "wheel" || step.verb == "ctrl-wheel") {
        const bool ctrl = step.verb == "ctrl-wheel";
        MovePointer(at(0));
        Sleep(kDragMovePauseMs);
        if (ctrl) SendKey(VK_CONTROL, true);
        SendMouse(MOUSEEVENTF_WHEEL, 0, 0, DWORD(Number(a[2]) * WHEEL_DELTA));
        if (ctrl) SendKey(VK_CONTROL, false);
    } else if (step.verb == "key") {
        const KeyChord chord = KeyChordOf(a[0]);
        if (chord.shift) SendKey(VK_SHIFT, true);
        SendKey(chord.key, true);
        SendKey(chord.key, false);
        if (chord.shift) SendKey(VK_SHIFT, false);
    } else if (step.verb == "type") {
        for (wchar_t character : Widen(a[0])) {
            SendCharacter(character);
            Sleep(kDragMovePauseMs);
        }
    } else if (step.verb == "wait") {
        Sleep(DWORD(std::max(0, Number(a[0]))));
    } else if (step.verb == "wait-menu" || step.verb == "read-menu") {
        HWND menu = nullptr;
        if (!WaitForWindowOfClass("#32768", menu)) return false;
        if (step.verb == "read-menu") ReadMenu(menu);
    } else if (step.verb == "wait-dialog" || step.verb == "read-dialog") {
        HWND dialog = nullptr;
        if (!WaitForWindowOfClass("#32770", dialog)) return false;
        Sleep(kDialogSettleMs);
        if (step.verb == "read-dialog") ReadDialog(dialog);
    }
    return true;
}

// A click is a single click: one that would follow the last one closely enough, in time and
// place, to make the system report a double click waits until it no longer does.
void InputDriver::PressButton(DWORD downFlag, DWORD upFlag, POINT screen) {
    const bool closeBy = std::abs(screen.x - lastClickPoint_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                      std::abs(screen.y - lastClickPoint_.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
    const ULONGLONG doubleClickEnd = lastClickTime_ + GetDoubleClickTime() + kStepPauseMs;
    const ULONGLONG now = GetTickCount64();
    if (closeBy && now < doubleClickEnd) Sleep(DWORD(doubleClickEnd - now));
    MovePointer(screen);
    Sleep(kDragMovePauseMs);
    SendMouse(downFlag);
    Sleep(kDragMovePauseMs);
    SendMouse(upFlag);
    lastClickTime_ = GetTickCount64();
    lastClickPoint_ = screen;
}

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
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        wchar_t text[256] = {};
        GetMenuStringW(menu, UINT(i), text, int(std::size(text)), MF_BYPOSITION);
        findings_.push_back("menu item: " + Narrow(text) +
                            ((state & MF_CHECKED) ? " (checked)" : " (not checked)"));
    }
}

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
