#pragma once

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
// A step is one word: "move:X,Y", "down:X,Y", "up:X,Y", "click:X,Y", "rclick:X,Y",
// "dblclick:X,Y", "drag:X1,Y1,X2,Y2[,MOVES]", "wheel:X,Y,NOTCHES", "ctrl-wheel:X,Y,NOTCHES",
// "shift-wheel:X,Y,NOTCHES", "key:NAME" (an X keysym name such as Down, Return, Escape, a, K;
// "ctrl+NAME" holds Control), "type:TEXT", "paste:TEXT" (puts TEXT on the clipboard and
// presses Ctrl+V), "wait:MS", "wait-menu" (the editor's menu is on the screen),
// "wait-window:TITLE" (a window whose title holds TITLE is on the screen), "read-dialog"
// (prints the title, the owner, the size and the dark pixels of the editor's message
// window). Points are in the editor window's pixels and may lie outside it.
class XTestInputDriver {
public:
    using Clock = std::chrono::steady_clock;

    XTestInputDriver() = default;
    ~XTestInputDriver();
    XTestInputDriver(const XTestInputDriver&) = delete;
    XTestInputDriver& operator=(const XTestInputDriver&) = delete;

    static bool Check(const std::vector<std::string>& steps, std::string& error);
    // Host thread. Runs the steps against the editor window, a child of `frame`.
    void Start(std::vector<std::string> steps, Window frame);
    bool Busy() const { return busy_; }
    // Host thread, once Busy() is false.
    std::string Error() const { return error_; }
    std::vector<std::string> Findings() const { return findings_; }
    // When the last button press of a click went to the server.
    Clock::time_point LastPress() const;

private:
    void Work(std::vector<std::string> steps);
    bool RunStep(const std::string& step);
    bool Point(int x, int y, int& screenX, int& screenY);
    void MoveTo(int screenX, int screenY);
    void Button(unsigned button, bool down);
    void Click(unsigned button, int x, int y);
    bool Key(const std::string& name);
    bool Type(const std::string& text);
    bool Paste(const std::string& text);
    bool WaitFor(bool (XTestInputDriver::*found)(Window, const std::string&), const std::string& what,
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
