/*
 * Runs the editor on a thread of its own that sleeps on the X connection, a wake-up pipe and the
 * redraw timer, and calls serve after each wake with whether a tick came due. Stop sets the flag
 * and wakes the thread; only callers on other threads join it.
 */
#include "platform/x11/EditorThread.h"

#include <poll.h>

namespace platform::x11 {

EditorThread::EditorThread() = default;

EditorThread::~EditorThread() {
    Stop();
    // Joins a thread that Stop left unjoined because Stop was called on that thread itself.
    if (worker_.joinable()) worker_.join();
}

bool EditorThread::Start(int connection, int periodMs, Serve serve) {
    Stop();
    // A previous thread that ended after stopping itself is joined before a new one is made.
    if (worker_.joinable()) worker_.join();
    if (!wakePipe_.Open()) return false;
    connection_ = connection;
    periodMs_ = periodMs > 0 ? periodMs : 1;
    serve_ = std::move(serve);
    stopping_ = false;
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (...) {
        return false;
    }
    return true;
}

void EditorThread::Stop() {
    if (!worker_.joinable()) return;
    stopping_ = true;
    Wake();
    if (IsCurrent()) return;
    worker_.join();
}

void EditorThread::Wake() { wakePipe_.Wake(); }

void EditorThread::Run() {
    TickSchedule ticks(periodMs_);
    while (!stopping_) {
        pollfd watched[2] = {{connection_, POLLIN, 0}, {wakePipe_.ReadEnd(), POLLIN, 0}};
        poll(watched, 2, ticks.MillisecondsToNextTick());
        wakePipe_.Drain();
        if (stopping_) break;
        // serve runs after every wake, with or without X input, including a wake from the pipe
        // alone.
        serve_(ticks.TakeDueTick());
    }
}

bool EditorThread::WaitForInput(int otherFd, int timeoutMs) {
    if (stopping_) return false;
    pollfd watched[3] = {{connection_, POLLIN, 0}, {wakePipe_.ReadEnd(), POLLIN, 0}, {otherFd, POLLIN, 0}};
    // A negative otherFd is left out of the poll.
    poll(watched, otherFd >= 0 ? 3 : 2, timeoutMs);
    wakePipe_.Drain();
    return !stopping_;
}

}  // namespace platform::x11
