/*
 * Drives the editor's serve callback on the host's main thread in one of two modes chosen at
 * Start. If the host can watch the connection and run a timer, its own loop reports input and
 * ticks through Reported. Otherwise a ConnectionWatcher asks the host to call back, and the kCall
 * report is served. lastTick_ records the last serve that counted as a tick. stopping_ makes
 * nested modal waits give up.
 */
#include "platform/x11/MainThreadServer.h"

#include <poll.h>

#include <algorithm>

namespace platform::x11 {

// Any previous run is stopped first. Without a host, Start fails, and the period is at least 1 ms.
bool MainThreadServer::Start(int connection, int periodMs, Serve serve) {
    Stop();
    if (host_ == nullptr) return false;
    connection_ = connection;
    period_ = std::chrono::milliseconds(std::max(periodMs, 1));
    serve_ = std::move(serve);
    stopping_ = false;
    lastTick_ = Clock::now();
    hostLoop_ = host_->Watch(connection);
    // A host that watches the connection but cannot run the timer is not used; the watcher runs
    // instead.
    if (hostLoop_ && !host_->StartTimer(int(period_.count()))) {
        host_->StopWatching(connection);
        hostLoop_ = false;
    }
    HostMainThread* host = host_;
    if (!hostLoop_ && !watcher_.Start(connection, int(period_.count()), [host] { host->RequestCall(); })) return false;
    serving_ = true;
    return true;
}

void MainThreadServer::Stop() {
    if (!serving_) return;
    serving_ = false;
    stopping_ = true;
    if (hostLoop_) {
        host_->StopTimer();
        host_->StopWatching(connection_);
    } else {
        watcher_.Stop();
    }
}

// Waits for the connection or the optional other descriptor. It returns false once Stop has run,
// even if that happened during the wait.
bool MainThreadServer::WaitForInput(int otherFd, int timeoutMs) {
    if (stopping_) return false;
    pollfd watched[2] = {{connection_, POLLIN, 0}, {otherFd, POLLIN, 0}};
    poll(watched, otherFd >= 0 ? 2 : 1, timeoutMs);
    return !stopping_;
}

// A host may run its timers more slowly than asked: the editor's input then brings the
// tick that is overdue, so that what it changed is drawn at once.
void MainThreadServer::Reported(HostReport report) {
    if (!serving_) return;
    bool timerDue = false;
    switch (report) {
    case HostReport::kReadable:
        // Input also brings the tick when a full period has passed since the last one.
        if (hostLoop_) ServeNow(Clock::now() - lastTick_ >= period_);
        break;
    case HostReport::kTimer:
        if (hostLoop_) ServeNow(true);
        break;
    case HostReport::kCall:
        // In watcher mode, TakeRequest tells whether a call is pending and whether the timer is
        // due. Served is called only if the serve callback did not stop the server.
        if (hostLoop_ || !watcher_.TakeRequest(timerDue)) break;
        ServeNow(timerDue);
        if (serving_) watcher_.Served();
        break;
    }
}

void MainThreadServer::ServeNow(bool timerDue) {
    if (timerDue) lastTick_ = Clock::now();
    serve_(timerDue);
}

}  // namespace platform::x11
