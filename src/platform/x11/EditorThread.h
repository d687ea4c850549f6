#pragma once

#include "platform/RecursiveLock.h"

#include <atomic>
#include <functional>
#include <thread>

namespace platform::x11 {

// The thread that runs an open X11 editor. VST 2.4 gives a Linux plugin no event loop, and
// hosts call effEditIdle from 15 to 60 times a second or hardly at all, which is too slow
// for a press to be answered within a few milliseconds. So the editor has a thread of its
// own: it sleeps on the editor's X connection, a wake-up pipe and the redraw timer, and
// serves the window with the editor's lock held, as the host's thread does on Windows.
class EditorThread {
public:
    // Editor thread, lock held: reports the X events waiting and, when `timerDue`, one tick.
    using Serve = std::function<void(bool timerDue)>;

    EditorThread();
    ~EditorThread();
    EditorThread(const EditorThread&) = delete;
    EditorThread& operator=(const EditorThread&) = delete;

    // Any thread. Starts serving; false when the thread or its pipe could not be made.
    bool Start(int connection, int periodMs, RecursiveLock* lock, Serve serve);
    // Any thread. Makes the thread end and, from any other thread, waits for it; the
    // caller's hold on the lock is let go meanwhile, so that a thread waiting for the lock
    // can finish. On the thread itself it only asks it to end once the current call returns.
    void Stop();
    bool IsRunning() const { return worker_.joinable(); }
    bool IsCurrent() const { return worker_.get_id() == std::this_thread::get_id(); }
    bool Stopping() const { return stopping_; }
    // Any thread: the thread serves as soon as it can take the lock.
    void Wake();
    // Editor thread, lock held, inside a modal loop (menu, message, dialog): waits without
    // the lock until the connection or `otherFd` has input or `timeoutMs` passed (-1: no
    // limit). False when the thread is asked to end.
    bool WaitOutsideLock(int otherFd, int timeoutMs);

private:
    void Run();
    void DrainWakePipe();

    std::thread worker_;
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    int connection_ = -1;
    int periodMs_ = 8;
    RecursiveLock* lock_ = nullptr;
    Serve serve_;
};

}  // namespace platform::x11
