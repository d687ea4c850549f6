#pragma once

#include "platform/HostMainThread.h"
#include "platform/x11/ConnectionWatcher.h"
#include "platform/x11/EditorServer.h"

#include <chrono>

namespace platform::x11 {

// Serves an open X11 editor on the host's main thread. A host that watches descriptors and
// runs timers reports the editor's connection and its redraw timer from its own loop;
// otherwise a ConnectionWatcher asks for a call back whenever there is something to serve.
// Modal loops (menu, message, dialog) run nested on the main thread and wait on the
// connection themselves, so the host's main thread waits while they are open.
class MainThreadServer final : public EditorServer {
public:
    // While not serving: the host to serve on (null: none).
    void UseHost(HostMainThread* host) { host_ = host; }

    // Main thread.
    bool Start(int connection, int periodMs, Serve serve) override;
    void Stop() override;
    bool Stopping() const override { return stopping_; }
    bool WaitForInput(int otherFd, int timeoutMs) override;
    // Main thread: a report of the host's.
    void Reported(HostReport report);

private:
    using Clock = std::chrono::steady_clock;

    void ServeNow(bool timerDue);

    HostMainThread* host_ = nullptr;
    ConnectionWatcher watcher_;
    Serve serve_;
    int connection_ = -1;
    std::chrono::milliseconds period_{8};
    Clock::time_point lastTick_;
    bool serving_ = false;
    bool stopping_ = false;
    bool hostLoop_ = false;
};

}  // namespace platform::x11
