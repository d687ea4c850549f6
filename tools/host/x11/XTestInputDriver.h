#pragma once

#include "../InputStep.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Real input for the editor through the XTEST extension, as a user's hand would give it:
// the X server makes the pointer moves, button presses, wheel turns and keys, so they reach
// the editor's window the way any other input does. The steps run on a thread of their own
// with a connection of their own, because the host's thread keeps calling effEditIdle (or
// not) meanwhile, as a host does.
//
// It performs every step of InputStep but read-menu and wait-dialog. Key names are X keysym
// names such as Down, Return, Escape, a, K ("ctrl+NAME" holds Control); "paste:TEXT" puts TEXT
// on the clipboard and presses Ctrl+V; "wait-menu" waits for the editor's menu on the screen,
// "wait-window:TITLE" for a window whose title holds TITLE; "read-dialog" prints the title,
// the owner, the size and the dark pixels of the editor's message window.
class XTestInputDriver {
public:
    using Clock = std::chrono::steady_clock;

    XTestInputDriver() = default;
    ~XTestInputDriver();
    XTestInputDriver(const XTestInputDriver&) = delete;
    XTestInputDriver& operator=(const XTestInputDriver&) = delete;

    // Any thread. Parses the steps; false with the reason when one of them is not understood.
    static bool Check(const std::vector<std::string>& words, std::vector<InputStep>& steps,
                      std::string& error);
    // Host thread. Runs the steps against the editor window, a child of `frame`.
    void Start(std::vector<InputStep> steps, Window frame);
    bool Busy() const { return busy_; }
    // Host thread, once Busy() is false.
    std::string Error() const { return error_; }
    std::vector<std::string> Findings() const { return findings_; }
    // When the last button press of a click went to the server.
    Clock::time_point LastPress() const;

private:
    void Work(std::vector<InputStep> steps);
    bool RunStep(const InputStep& step);
    bool Point(int x, int y, int& screenX, int& screenY);
    void MoveTo(int screenX, int screenY);
    void Button(unsigned button, bool down);
    void Click(unsigned button, int x, int y);
    bool Key(const std::string& name);
    bool Type(const std::string& text);
    bool Paste(const std::string& text);
    bool WaitFor(bool (XTestInputDriver::*found)(Window, const std::string&), const std::string& what,
                 Window& window);
    // WaitFor's look through the windows, with windows that vanish meanwhile skipped.
    bool Search(bool (XTestInputDriver::*found)(Window, const std::string&), const std::string& what,
                 Window& window);
    bool IsMenu(Window window, const std::string&);
    bool HasTitle(Window window, const std::string& title);
    bool ReadDialog();
    int DarkPixels(Window window, int width, int height);
    void Settle(int ms);

    Display* display_ = nullptr;
    Window frame_ = None;
    std::thread worker_;
    std::atomic<bool> busy_{false};
    std::string error_;
    std::vector<std::string> findings_;
    mutable std::mutex pressMutex_;
    Clock::time_point lastPress_{};
};
