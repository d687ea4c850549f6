/*
 * Runs a thread that waits on the editor's X connection, the redraw timer and a wake-up pipe, and
 * calls ask when the connection has input or a tick is due. It does not ask again until the main
 * thread has taken the request and called Served, which also wakes the thread.
 */
#include "platform/x11/ConnectionWatcher.h"

#include <poll.h>

#include <algorithm>

namespace platform::x11 {

ConnectionWatcher::ConnectionWatcher() = default;

ConnectionWatcher::~ConnectionWatcher() { Stop(); }

bool ConnectionWatcher::Start(int connection, int periodMs, Ask ask) {
    Stop();
    if (!wakePipe_.Open()) return false;
    connection_ = connection;
    // A period below 1 ms becomes 1.
    periodMs_ = std::max(periodMs, 1);
    ask_ = std::move(ask);
    stopping_ = false;
    asked_ = false;
    timerDue_ = false;
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    return true;
}

void ConnectionWatcher::Stop() {
    if (!worker_.joinable()) return;
    stopping_ = true;
    wakePipe_.Wake();
    worker_.join();
}

bool ConnectionWatcher::TakeRequest(bool& timerDue) {
    if (!asked_) return false;
    timerDue = timerDue_.exchange(false);
    return true;
}

void ConnectionWatcher::Served() {
    asked_ = false;
    wakePipe_.Wake();
}

void ConnectionWatcher::Run() {
    TickSchedule ticks(periodMs_);
    while (!stopping_) {
        const bool watching = !asked_;
        pollfd watched[2] = {{wakePipe_.ReadEnd(), POLLIN, 0}, {connection_, POLLIN, 0}};
        // While a request is open only the pipe is watched: the connection stays readable until it
        // is served, and watching it would make poll return at once.
        poll(watched, watching ? 2 : 1, ticks.MillisecondsToNextTick());
        wakePipe_.Drain();
        if (stopping_) break;
        if (ticks.TakeDueTick()) timerDue_ = true;
        const bool readable = watching && watched[1].revents != 0;
        // The exchange makes a single request between Serveds, even when the timer and the
        // connection both fire.
        if ((readable || timerDue_) && !asked_.exchange(true)) ask_();
    }
}

}  // namespace platform::x11
