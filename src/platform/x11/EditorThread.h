#pragma once

#include "platform/x11/EditorServer.h"
#include "platform/x11/WakePipe.h"

#include <atomic>
#include <thread>

namespace platform::x11 {

// The thread that runs an open X11 editor. VST 2.4 gives a Linux plugin no event loop, and
// hosts call effEditIdle from 15 to 60 times a second or hardly at all, which is too slow
// for a press to be answered within a few milliseconds. So the editor has a thread of its
// own: it sleeps on the editor's X connection, a wake-up pipe and the redraw timer, and
// serves the window. It holds no lock while it does: the editor's state belongs to this
// thread alone, and what it needs of the plugin the plugin's own operations lock briefly.
class EditorThread final : public EditorServer {
public:
    EditorThread();
    ~EditorThread() override;
    EditorThread(const EditorThread&) = delete;
    EditorThread& operator=(const EditorThread&) = delete;

    // Host's user-interface thread. Starts serving; false when the thread or its pipe could
    // not be made.
    bool Start(int connection, int periodMs, Serve serve) override;
    // Any thread. Makes the thread end and, from any other thread, waits for it (the caller
    // must hold no lock that the editor's work may wait for). On the thread itself it only
    // asks it to end once the current call returns.
    void Stop() override;
    bool IsRunning() const { return worker_.joinable(); }
    bool IsCurrent() const { return worker_.get_id() == std::this_thread::get_id(); }
    // Any thread.
    bool Stopping() const override { return stopping_; }
    // Any thread: the thread serves as soon as it can.
    void Wake();
    // Editor thread, inside a modal loop (menu, message, dialog): waits until the connection
    // or `otherFd` has input or `timeoutMs` passed (-1: no limit). False when the thread is
    // asked to end.
    bool WaitForInput(int otherFd, int timeoutMs) override;

private:
    void Run();

    std::thread worker_;
    std::atomic<bool> stopping_{false};
    WakePipe wakePipe_;
    int connection_ = -1;
    int periodMs_ = 8;
    Serve serve_;
};

}  // namespace platform::x11
