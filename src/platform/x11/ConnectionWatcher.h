#pragma once

#include "platform/x11/WakePipe.h"

#include <atomic>
#include <functional>
#include <thread>

namespace platform::x11 {

// The editor's watch for a host that calls back on its main thread when asked but watches no
// descriptor for the plugin: a thread that only waits on the editor's X connection and the
// redraw timer and asks for the main thread (`ask`) when either has something; the main
// thread serves the editor. The connection stays readable until the main thread has read it,
// so the thread leaves it alone from its request until Served.
class ConnectionWatcher {
public:
    // Watching thread: asks once for the main thread.
    using Ask = std::function<void()>;

    ConnectionWatcher();
    ~ConnectionWatcher();
    ConnectionWatcher(const ConnectionWatcher&) = delete;
    ConnectionWatcher& operator=(const ConnectionWatcher&) = delete;

    // Main thread. Starts watching; false when the thread or its pipe could not be made.
    bool Start(int connection, int periodMs, Ask ask);
    // Main thread: the thread ends, and has ended when this returns.
    void Stop();
    // Main thread, called back: whether the thread asked since the last Served, and then in
    // `timerDue` whether a tick came due meanwhile (taken with it).
    bool TakeRequest(bool& timerDue);
    // Main thread, once it has served the editor: the thread watches the connection again.
    void Served();

private:
    void Run();

    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> asked_{false};
    std::atomic<bool> timerDue_{false};
    WakePipe wakePipe_;
    int connection_ = -1;
    int periodMs_ = 8;
    Ask ask_;
};

}  // namespace platform::x11
