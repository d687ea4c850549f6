// The application on Windows: the panel in a top-level window, MIDI through WinMM.
#include "app/ControllerApplication.h"
#include "app/RtMidiPorts.h"
#include "graphics/IGraphics.h"
#include "platform/ModuleHandle.h"
#include "platform/win32/ApplicationWindow.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

// The editor's window class and resources belong to the program itself here.
void* platform::ModuleHandle() { return GetModuleHandleA(nullptr); }

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(platform::win32::Narrow(words[i]));
    LocalFree(words);
    return arguments;
}

// Output for --list-ports, --help and errors: the console of whoever started the program, when
// it was started from one. False when there is none to write to.
bool UseParentConsole() {
    if (GetStdHandle(STD_OUTPUT_HANDLE)) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}

bool hasConsole = false;

// On the console when there is one, else in a message box.
void ShowText(const std::string& text, FILE* stream, UINT icon) {
    if (hasConsole) {
        std::fputs(text.c_str(), stream);
        std::fflush(stream);
        return;
    }
    MessageBoxW(nullptr, platform::win32::Widen(text).c_str(),
                platform::win32::Widen(ControllerApplication::kCaption).c_str(), MB_OK | icon);
}

void ShowError(const std::string& text) {
    std::fprintf(stderr, "MorvaneController: %s\n", text.c_str());
    MessageBoxW(nullptr, platform::win32::Widen(text).c_str(),
                platform::win32::Widen(ControllerApplication::kCaption).c_str(),
                MB_OK | MB_ICONERROR);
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

platform::win32::ApplicationWindow::Placement RememberedPlacement(
    const ControllerApplication& application) {
    const AppSettings& remembered = application.Remembered();
    platform::win32::ApplicationWindow::Placement placement;
    if (remembered.windowPosition) {
        placement.x = remembered.windowPosition->x;
        placement.y = remembered.windowPosition->y;
    }
    placement.alwaysOnTop = remembered.alwaysOnTop;
    return placement;
}

// For the tests and the start-up figure: where the editor is on the screen, and how long
// after the process began it was shown.
void ReportWindowShown(HWND frame) {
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
    std::fprintf(stderr, "MorvaneController: window shown at %ld,%ld %ldx%ld, %.1f ms after start\n",
                 origin.x, origin.y, client.right, client.bottom,
                 double(ticks(now) - ticks(created)) / 10000.0);
    std::fflush(stderr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    hasConsole = UseParentConsole();
    std::string error;
    const AppOptions options = AppOptions::Parse(Arguments(), error);
    if (!error.empty()) {
        ShowText("MorvaneController: " + error + "\n" + AppOptions::Usage(), stderr,
                 MB_ICONERROR);
        return 2;
    }
    if (options.help) {
        ShowText(AppOptions::Usage(), stdout, MB_ICONINFORMATION);
        return 0;
    }
    std::string midiError;
    auto ports = std::make_unique<RtMidiPorts>(options.midiApi, midiError);
    ControllerApplication application(std::move(ports),
                                      ControllerApplication::DefaultSettingsPath());
    if (options.listPorts) {
        std::fputs(application.PortList().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }

    StandaloneController& controller = application.Controller();
    platform::win32::ApplicationWindow window;
    if (!window.Create(ControllerApplication::kCaption, controller.Graphics().Width(),
                       controller.Graphics().Height(), RememberedPlacement(application)) ||
        !controller.OpenEditor(window.Handle())) {
        ShowError("The window could not be made.");
        return 1;
    }
    window.OnMoved([&application](int x, int y) { application.NoteWindowPosition(x, y); });
    window.OnSessionEnd([&application] { application.SaveSettings(); });
    window.Show();
    application.PanelShown();
    ReportWindowShown(window.Handle());
    application.OnQuit([&window] { window.Close(); });
    consoleFrame = window.Handle();
    settingsSaved = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    application.ConnectPorts(options);
    const int status = window.Run([&controller] { controller.CloseEditor(); });
    application.SaveSettings();
    if (settingsSaved) SetEvent(settingsSaved);
    return status;
}
