#pragma once

#include "../InputStep.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

// Real input for the editor, as a user's hand would give it: pointer moves, button presses,
// wheel turns and keys go through SendInput, so they reach the editor the way the system
// delivers them. The steps run on a thread of their own, because a popup menu or a dialog
// opened by one step holds the host's thread in its modal loop until a later step closes it.
//
// It performs every step of InputStep but shift-wheel, paste and wait-window. Key names:
// Down, Up, Left, Right, Return, Escape, Tab, Space, Backspace, F5, Insert, a letter or a digit;
// "Shift+NAME" holds Shift with the key. "read-menu" waits for the popup menu and reports its
// items with their check marks; "read-dialog" reports a dialog's caption, owner and texts.
class InputDriver {
public:
    // Finds the editor window at the moment a step needs it (it may be remade meanwhile).
    using WindowLocator = HWND (*)(void* context);

    InputDriver();
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // Any thread. Parses the steps; false with the reason when one of them is not understood.
    static bool Check(const std::vector<std::string>& words, std::vector<InputStep>& steps,
                      std::string& error);
    // Host thread. Starts the steps; Busy() turns false when all have run.
    void Start(std::vector<InputStep> steps, WindowLocator locator, void* context);
    bool Busy() const { return busy_; }
    // Host thread, once Busy() is false: what went wrong ("" when nothing) and what the
    // read-menu and read-dialog steps found, one line each.
    std::string Error() const;
    std::vector<std::string> Findings() const;

private:
    static DWORD WINAPI ThreadEntry(void* self);
    void Work();
    void RunSteps(const std::vector<InputStep>& steps);
    bool RunStep(const InputStep& step);
    POINT ScreenPointOf(int x, int y) const;
    void PressButton(DWORD downFlag, DWORD upFlag, POINT screen);
    bool WaitForWindowOfClass(const char* className, HWND& found);
    void ReadMenu(HWND menuWindow);
    void ReadDialog(HWND dialog);

    // The host thread hands over `pending_` and sets `wake_`; the worker clears `busy_` when
    // the steps have run, and only then are `error_` and `findings_` read by the host thread.
    HANDLE worker_ = nullptr;
    HANDLE wake_ = nullptr;
    std::vector<InputStep> pending_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> busy_{false};
    WindowLocator locator_ = nullptr;
    void* context_ = nullptr;
    ULONGLONG lastClickTime_ = 0;
    POINT lastClickPoint_{-1000, -1000};
    std::string error_;
    std::vector<std::string> findings_;
};
