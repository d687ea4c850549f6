#include "platform/ApplicationPlatform.h"
#include "platform/ModuleHandle.h"
#include "platform/win32/ApplicationWindowWin.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <utility>

// The editor's window class and resources belong to the program itself here.
void* platform::ModuleHandle() { return GetModuleHandleA(nullptr); }

namespace platform::win32 {

namespace {

// Output for --list-ports, --help and errors: the console of whoever started the program, when
// it was started from one. False when there is none to write to.
bool UseParentConsole() {
    if (GetStdHandle(STD_OUTPUT_HANDLE)) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}

// Closing the console, logging off or shutting down ends the process once the handler
// returns: the window is closed as the user would close it, and the handler waits (the
// system allows about 5 s) until the settings are saved. Ctrl+C and Ctrl+Break close it too.
HWND consoleFrame = nullptr;
HANDLE settingsSaved = nullptr;
constexpr DWORD kLongestSaveWaitMs = 4000;

BOOL WINAPI ConsoleEvent(DWORD) {
    if (!consoleFrame || !settingsSaved) return FALSE;
    PostMessageA(consoleFrame, WM_CLOSE, 0, 0);
    WaitForSingleObject(settingsSaved, kLongestSaveWaitMs);
    return TRUE;
}

// The application on Windows: a WIN32 program that writes to the console it was started
// from, if any, and shows its texts in message boxes otherwise; the console's events close
// the window; the editor is served by the window's message loop.
class ApplicationPlatformWin final : public ApplicationPlatform {
public:
    explicit ApplicationPlatformWin(std::string caption)
        : caption_(std::move(caption)), hasConsole_(UseParentConsole()) {}

    std::vector<std::string> Arguments(int, char**) const override {
        std::vector<std::string> arguments;
        int count = 0;
        LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
        if (!words) return arguments;
        for (int i = 1; i < count; ++i) arguments.push_back(Narrow(words[i]));
        LocalFree(words);
        return arguments;
    }
    const char* ProgramName() const override { return "MorvaneController"; }
    void ShowText(const std::string& text, bool isError) override {
        if (!hasConsole_) return ShowMessageBox(text, isError ? MB_ICONERROR : MB_ICONINFORMATION);
        FILE* stream = isError ? stderr : stdout;
        std::fputs(text.c_str(), stream);
        std::fflush(stream);
    }
    void ShowFault(const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), text.c_str());
        ShowMessageBox(text, MB_ICONERROR);
    }
    void Note(const std::string& text) override {
        std::fprintf(stderr, "%s: %s", ProgramName(), text.c_str());
        std::fflush(stderr);
    }

    void HoldEndRequests() override {}
    void AcceptEndRequests(ApplicationWindow* window) override {
        if (!window) return;
        consoleFrame = static_cast<HWND>(window->Handle());
        settingsSaved = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    }
    // The console's events close the window themselves.
    bool EndRequested() const override { return false; }
    void Ended() override {
        if (settingsSaved) SetEvent(settingsSaved);
    }

    bool EditorHasOwnThread() const override { return false; }
    std::unique_ptr<ApplicationWindow> MakeWindow() override {
        return std::make_unique<ApplicationWindowWin>();
    }
    // Where the editor is on the screen, and how long after the process began it was shown.
    void ReportShown(ApplicationWindow& window) override {
        const auto frame = static_cast<HWND>(window.Handle());
        FILETIME created{}, exited{}, kernel{}, user{}, now{};
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& time) {
            return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        POINT origin{0, 0};
        ClientToScreen(frame, &origin);
        RECT client{};
        GetClientRect(frame, &client);
        std::fprintf(stderr, "%s: window shown at %ld,%ld %ldx%ld, %.1f ms after start\n",
                     ProgramName(), origin.x, origin.y, client.right, client.bottom,
                     double(ticks(now) - ticks(created)) / 10000.0);
        std::fflush(stderr);
    }

private:
    void ShowMessageBox(const std::string& text, UINT icon) const {
        MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption_).c_str(), MB_OK | icon);
    }

    const std::string caption_;
    const bool hasConsole_;
};

}  // namespace

}  // namespace platform::win32

std::unique_ptr<platform::ApplicationPlatform> platform::MakeApplicationPlatform(
    const std::string& caption) {
    return std::make_unique<win32::ApplicationPlatformWin>(caption);
}
