/*
 * Implements the Windows host's "editor" script commands. Run takes the second word as the
 * subcommand and sends it to a handler, and the handlers that need an editor go through
 * NeedsWindow first. At most one EditorHostWindow is held, together with the effect it was opened
 * for; when a later command arrives with a different effect, that window is abandoned without
 * calling the effect. The constructor installs Observe as the host callback's observer, which
 * turns size requests into window resizes and records MIDI events, and the destructor removes it.
 * Every wait pumps the host thread's messages through PumpFor, so the frame and the editor keep
 * running while a command waits.
 */
#include "EditorCommands.h"

#include "../HostCallback.h"
#include "../HostOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Open pumps messages this long after effEditOpen, so the first sizing and painting messages are
// handled before the host client size is printed.
constexpr DWORD kOpenSettleMs = 400;
// After the input driver goes idle, messages are pumped this much longer so the last step's
// effects reach the windows before the findings are printed.
constexpr DWORD kInputSettleMs = 250;
// PumpWhileInputRuns gives up after this many milliseconds, the minute named in Input's failure
// message.
constexpr DWORD kInputLimitMs = 60000;
// The upper bounds for "editor pump <ms>" and "editor repaint-timing <count>"; ParseCount rejects
// anything above them.
constexpr DWORD kLongestPumpMs = 600000;
constexpr int kMostRepaints = 100000;
// Used only as the divisor in RepaintTiming's report: a 2 ms mean repaint prints as 25.0% of the 8
// ms period.
constexpr double kTimerPeriodMs = 8.0;

bool Fail(const std::string& message) {
    std::printf("error: %s\n", message.c_str());
    return false;
}

// Base 10; the text must be non-empty and wholly consumed, and the range is inclusive: "12" in
// 0..20 passes, while "12x", "" and "21" fail. strtol skips leading spaces, so " 12" passes too.
// value is written even when the check fails.
bool ParseCount(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// Raw performance-counter ticks; RepaintTiming turns a difference of two of these into
// milliseconds with ticksPerSecond_.
LONGLONG Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// What a DAW's crash handler does first: it says so (a DAW would save the user's project
// here), then lets the process end.
LONG WINAPI HostCrashHandler(EXCEPTION_POINTERS* exception) {
    // A null exception pointer prints code 0. The flush keeps the line from being lost in buffered
    // stdout, and EXCEPTION_EXECUTE_HANDLER lets the process end.
    std::printf("host crash handler: exception 0x%08lX\n",
                exception ? exception->ExceptionRecord->ExceptionCode : 0ul);
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Dark means the three channels sum below 384, a mean under 128: RGB(100,100,100) sums to 300 and
// is dark, while RGB(128,128,128) sums to 384 and is not.
bool IsDark(COLORREF colour) {
    return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 128;
}

}  // namespace

// The ModuleLoader is unused here; on Windows the platform extension is just these editor
// commands.
std::unique_ptr<ScriptExtension> MakePlatformExtension(ModuleLoader&, HostCallback& host) {
    return std::make_unique<EditorCommands>(host);
}

// The counter frequency is read once, here. The observer lambda captures this and stays installed
// until the destructor clears it.
EditorCommands::EditorCommands(HostCallback& host) : host_(host) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    ticksPerSecond_ = frequency.QuadPart;
    host_.SetObserver([this](vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                             void* ptr) { Observe(opcode, index, value, ptr); });
}

// By now the script has closed the effect, and with it the editor: only the frame is left.
EditorCommands::~EditorCommands() {
    // The observer is cleared before the window is touched, since the lambda installed by the
    // constructor captures this.
    host_.SetObserver(nullptr);
    if (window_) window_->Abandon();
}

std::string EditorCommands::Usage() const {
    return "  editor open [nested] [ignore-size]  open the effect's editor in a top-level window\n"
           "      (effEditOpen); nested: inside a container child window; ignore-size: leave\n"
           "      audioMasterSizeWindow unanswered by any resizing of the host's own\n"
           "  editor close  effEditClose, then close the window\n"
           "  editor lose-window  destroy the window without effEditClose, as some hosts do\n"
           "  editor pump <ms>  run the window messages for a while\n"
           "  editor input <step>...  real input through SendInput (steps: see InputDriver.h)\n"
           "  editor size  client sizes of the host window and of the editor\n"
           "  editor screen-area  the host window's client area on the screen, as WxH+X+Y\n"
           "  editor topmost  whether the host window is in the topmost band\n"
           "  editor set-topmost yes|no  move the host window into or out of the topmost band,\n"
           "      as another editor in the same window would\n"
           "  editor clipboard <text>  put the text on the clipboard\n"
           "  editor longest-run <y>  the longest run of dark pixels on a row of the editor\n"
           "  editor midi-log  the MIDI received since the last log, with arrival times\n"
           "  editor repaint-timing <count>  time full repaints of the editor window\n"
           "  editor mark <text>  print the text (a marker for a driving script)\n"
           "  editor install-crash-handler  a crash handler of the host's own, as DAWs have\n"
           "  editor crash  fail with an access violation nobody handles\n";
}

bool EditorCommands::Run(const Arguments& words, vst::AEffect* effect) {
    // A different effect pointer means the window's effect is gone, so Abandon is used and
    // effEditClose is not sent to it.
    if (window_ && effect != windowEffect_) {
        window_->Abandon();  // the effect it belonged to was closed
        window_.reset();
    }
    // The command is the second word and args are the words after it. The min keeps begin() + 2
    // from passing end() when there are fewer than two words; an empty command falls through to
    // the usage failure.
    const std::string command = words.size() > 1 ? words[1] : "";
    const Arguments args(words.begin() + std::min<std::size_t>(words.size(), 2), words.end());
    // The commands up to "open" work without an editor window.
    if (command == "mark") {
        std::printf("mark: %s\n", args.empty() ? "" : args[0].c_str());
        return true;
    }
    if (command == "midi-log") return PrintMidiLog();
    if (command == "pump") return Pump(args);
    if (command == "install-crash-handler") return InstallCrashHandler();
    if (command == "crash") return Crash();
    if (command == "open") return effect ? Open(*effect, args) : Fail("editor open needs an open effect");
    // NeedsWindow prints the failure and returns false, so the handler after && is skipped.
    if (command == "close") return NeedsWindow(command) && Close();
    if (command == "lose-window") return NeedsWindow(command) && LoseWindow();
    if (command == "size") return NeedsWindow(command) && Size();
    if (command == "screen-area") return NeedsWindow(command) && ScreenArea();
    if (command == "input") return NeedsWindow(command) && Input(args);
    if (command == "topmost") return NeedsWindow(command) && Topmost();
    if (command == "set-topmost") return NeedsWindow(command) && SetTopmost(args);
    if (command == "clipboard") return NeedsWindow(command) && Clipboard(args);
    if (command == "longest-run") return NeedsWindow(command) && LongestRun(args);
    if (command == "repaint-timing") return NeedsWindow(command) && RepaintTiming(args);
    // An unknown or missing subcommand prints the whole usage text.
    return Fail("usage:\n" + Usage());
}

bool EditorCommands::NeedsWindow(const std::string& command) const {
    // True when a window exists; otherwise Fail prints the message and returns false.
    return window_ || Fail("editor " + command + " needs an open editor");
}

bool EditorCommands::Open(vst::AEffect& effect, const Arguments& args) {
    // Only one editor can be open at a time; close or lose-window must come first.
    if (window_) return Fail("the editor is already open");
    EditorHostWindow::Layout layout;
    // Each word must be "nested" or "ignore-size", in any order; repeats are allowed, and any
    // other word fails before a window is made.
    for (const std::string& word : args) {
        if (word == "nested") layout.nested = true;
        else if (word == "ignore-size") layout.ignoresSizeRequests = true;
        else return Fail("usage: editor open [nested] [ignore-size]");
    }
    window_ = std::make_unique<EditorHostWindow>(effect, layout);
    windowEffect_ = &effect;
    vst::VstIntPtr answer = 0;
    // Open fills answer even when it fails, so the failure message can show what effEditOpen
    // returned.
    const bool opened = window_->Open(answer);
    if (!opened) {
        window_.reset();
        return Fail("effEditOpen answered " + FormatAnswer(answer));
    }
    PumpFor(kOpenSettleMs);
    const SIZE client = window_->ClientSize();
    std::printf("editor open: effEditOpen answered %s, host client %ldx%ld\n",
                FormatAnswer(answer).c_str(), client.cx, client.cy);
    return true;
}

bool EditorCommands::Close() {
    // Close sends effEditClose and then destroys the frame. The short pump afterwards lets the
    // destruction messages run before "done" is printed.
    window_->Close();
    window_.reset();
    PumpFor(100);
    std::printf("editor close: done\n");
    return true;
}

bool EditorCommands::LoseWindow() {
    // Abandon destroys the frame without effEditClose, leaving the module's editor unclosed.
    window_->Abandon();
    window_.reset();
    PumpFor(100);
    std::printf("editor lose-window: done\n");
    return true;
}

bool EditorCommands::Pump(const Arguments& args) {
    long milliseconds = 0;
    // Exactly one argument, an integer from 0 to kLongestPumpMs.
    if (args.size() != 1 || !ParseCount(args[0], 0, kLongestPumpMs, milliseconds)) {
        return Fail("usage: editor pump <ms>");
    }
    PumpFor(DWORD(milliseconds));
    return true;
}

bool EditorCommands::Size() {
    const SIZE client = window_->ClientSize();
    RECT editor{};
    // When the editor's child is not found, the rect stays zero and the editor prints as 0x0. A
    // client rect always starts at 0,0, so right and bottom are its width and height.
    if (HWND window = window_->Editor()) GetClientRect(window, &editor);
    std::printf("editor size: host client %ldx%ld, editor %ldx%ld", client.cx, client.cy,
                editor.right, editor.bottom);
    const SIZE container = window_->ContainerSize();
    // Only a nested layout has a container with a non-zero width, so the container size is printed
    // only then.
    if (container.cx > 0) std::printf(", container %ldx%ld", container.cx, container.cy);
    std::printf("\n");
    return true;
}

bool EditorCommands::ScreenArea() {
    POINT origin{0, 0};
    // The client origin (0,0) is mapped to screen coordinates and printed as WxH+X+Y, e.g.
    // 400x300+23+45.
    ClientToScreen(window_->Frame(), &origin);
    const SIZE client = window_->ClientSize();
    std::printf("editor screen-area: %ldx%ld+%ld+%ld\n", client.cx, client.cy, origin.x, origin.y);
    return true;
}

bool EditorCommands::Input(const Arguments& args) {
    std::string error;
    if (args.empty()) return Fail("usage: editor input <step>...");
    std::vector<InputStep> steps;
    // The steps are all checked before input starts, so an invalid step sends nothing.
    if (!InputDriver::Check(args, steps, error)) return Fail(error);
    // LocateEditor receives this and finds the editor through window_ each time it is called, so
    // it returns null once the window is gone.
    input_.Start(std::move(steps), &LocateEditor, this);
    // Busy is polled while messages are pumped 10 ms at a time, so the host window and the editor
    // keep handling what the input produces.
    if (!PumpWhileInputRuns()) return Fail("the input did not finish within a minute");
    PumpFor(kInputSettleMs);
    // The findings are printed before any error is reported, so they appear even when the command
    // fails.
    for (const std::string& finding : input_.Findings()) std::printf("%s\n", finding.c_str());
    if (!input_.Error().empty()) return Fail(input_.Error());
    std::printf("editor input: done\n");
    return true;
}

bool EditorCommands::Topmost() {
    // The topmost band shows as WS_EX_TOPMOST in the frame's extended style.
    const auto style = GetWindowLongPtrA(window_->Frame(), GWL_EXSTYLE);
    std::printf("editor topmost: %s\n", (style & WS_EX_TOPMOST) != 0 ? "yes" : "no");
    return true;
}

bool EditorCommands::SetTopmost(const Arguments& args) {
    if (args.size() != 1 || (args[0] != "yes" && args[0] != "no")) {
        return Fail("usage: editor set-topmost yes|no");
    }
    const HWND band = args[0] == "yes" ? HWND_TOPMOST : HWND_NOTOPMOST;
    if (!SetWindowPos(window_->Frame(), band, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
        return Fail("SetWindowPos failed");
    }
    // The style is read back after the move, so the printout shows what the window ended up with,
    // not what was asked.
    return Topmost();
}

bool EditorCommands::Clipboard(const Arguments& args) {
    // Exactly one word is accepted, so the text cannot contain the spaces that split script words.
    if (args.size() != 1) return Fail("usage: editor clipboard <text without spaces>");
    // With -1 as the source length the count includes the terminator: "abc" gives 4, so 4 wide
    // characters are allocated.
    const int length = MultiByteToWideChar(CP_UTF8, 0, args[0].c_str(), -1, nullptr, 0);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, std::size_t(length) * sizeof(wchar_t));
    if (!data) return Fail("GlobalAlloc failed");
    MultiByteToWideChar(CP_UTF8, 0, args[0].c_str(), -1, static_cast<wchar_t*>(GlobalLock(data)), length);
    GlobalUnlock(data);
    // The clipboard needs an owner window for SetClipboardData to take the text.
    bool placed = false;
    if (OpenClipboard(window_->Frame())) {
        // After SetClipboardData succeeds the clipboard owns the memory, so data is freed below
        // only when the text was not placed.
        placed = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, data) != nullptr;
        CloseClipboard();
    }
    if (!placed) {
        GlobalFree(data);
        return Fail("the clipboard did not take the text");
    }
    std::printf("editor clipboard: %s\n", args[0].c_str());
    return true;
}

bool EditorCommands::LongestRun(const Arguments& args) {
    HWND editor = window_->Editor();
    long row = 0;
    RECT client{};
    if (editor) GetClientRect(editor, &client);
    // The row must lie inside the editor's client area, 0 to height-1. With no editor the client
    // rect is empty, the upper bound is -1, and every row is rejected.
    if (args.size() != 1 || !ParseCount(args[0], 0, client.bottom - 1, row)) {
        return Fail("usage: editor longest-run <y inside the editor>");
    }
    HDC dc = GetDC(editor);
    int bestStart = -1, bestLength = 0, start = -1;
    // The loop runs one column past the right edge, where dark is forced false, so a run that
    // reaches the edge still closes. With width 5 and columns 2 to 4 dark, x=5 ends the run with
    // length 3, printed as 2-4.
    for (int x = 0; x <= client.right; ++x) {
        const bool dark = x < client.right && IsDark(GetPixel(dc, x, int(row)));
        if (dark && start < 0) start = x;
        if (!dark && start >= 0) {
            // Strict > keeps the leftmost of several equally long runs.
            if (x - start > bestLength) {
                bestStart = start;
                bestLength = x - start;
            }
            start = -1;
        }
    }
    ReleaseDC(editor, dc);
    if (bestStart < 0) return Fail("no dark pixels on row " + std::to_string(row));
    std::printf("editor longest-run y=%ld: %d-%d\n", row, bestStart, bestStart + bestLength - 1);
    return true;
}

bool EditorCommands::PrintMidiLog() {
    midiLog_.Print("editor");
    return true;
}

// A full repaint is what WM_PAINT does for the whole window: every control painted into the
// back buffer (GDI text, cairo lines and fills), then one BitBlt to the screen.
bool EditorCommands::RepaintTiming(const Arguments& args) {
    long count = 0;
    if (args.size() != 1 || !ParseCount(args[0], 1, kMostRepaints, count)) {
        return Fail("usage: editor repaint-timing <count>");
    }
    HWND editor = window_->Editor();
    if (!editor) return Fail("the editor has no window");
    RECT client{};
    GetClientRect(editor, &client);
    const LONGLONG start = Now();
    for (long i = 0; i < count; ++i) {
        // The whole client area is invalidated without erasing, and UpdateWindow sends WM_PAINT
        // right away, so each pass is one synchronous full repaint. GdiFlush after the loop makes
        // sure batched GDI work is counted in the time.
        InvalidateRect(editor, nullptr, FALSE);
        UpdateWindow(editor);
    }
    GdiFlush();
    // Ticks over frequency give seconds, times 1000 gives milliseconds, divided by count gives the
    // mean: 2,000,000 ticks at 10,000,000 per second over 100 repaints is 2 ms.
    const double meanMs = 1000.0 * double(Now() - start) / double(ticksPerSecond_) / double(count);
    std::printf("editor repaint-timing: %ld full repaints of %ldx%ld, mean %.3f ms, %.1f%% of the "
                "%.0f ms timer period\n",
                count, client.right, client.bottom, meanMs, 100.0 * meanMs / kTimerPeriodMs,
                kTimerPeriodMs);
    return true;
}

bool EditorCommands::InstallCrashHandler() {
    // This replaces the process's top-level unhandled-exception filter, so Crash's exception
    // reaches HostCrashHandler.
    SetUnhandledExceptionFilter(&HostCrashHandler);
    std::printf("editor install-crash-handler: done\n");
    return true;
}

bool EditorCommands::Crash() {
    std::printf("editor crash: raising an access violation\n");
    std::fflush(stdout);
    // The exception is raised as non-continuable, and nothing on this path handles it.
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return false;
}

void EditorCommands::Observe(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                             void* ptr) {
    // index carries the width and value the height. RequestClientSize only posts a message, so the
    // resize happens later on the host thread whatever thread this call comes from. Without a
    // window the request is dropped.
    if (opcode == vst::audioMasterSizeWindow && window_) {
        window_->RequestClientSize(int(index), int(value));
    } else if (opcode == vst::audioMasterProcessEvents && ptr) {
        midiLog_.Record(*static_cast<const vst::VstEvents*>(ptr));
    }
}

HWND EditorCommands::LocateEditor(void* self) {
    auto* commands = static_cast<EditorCommands*>(self);
    // Null when no window is held, so the input driver gets no editor to aim at.
    return commands->window_ ? commands->window_->Editor() : nullptr;
}

void EditorCommands::PumpFor(DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        // All queued messages are drained first, then the thread sleeps until new input arrives or
        // the deadline passes. Because the deadline is checked after draining, PumpFor(0) still
        // handles whatever is already queued.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return;
        // With no handles this waits only on the thread's message queue, so a new message ends the
        // wait early and is dispatched on the next pass.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now), QS_ALLINPUT);
    }
}

bool EditorCommands::PumpWhileInputRuns() {
    const ULONGLONG deadline = GetTickCount64() + kInputLimitMs;
    // A run that never ends returns false after about kInputLimitMs, plus at most one 10 ms pump.
    while (input_.Busy()) {
        if (GetTickCount64() >= deadline) return false;
        PumpFor(10);
    }
    return true;
}
