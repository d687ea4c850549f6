#include "platform/x11/EditorThread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

EditorThread::EditorThread() = default;

EditorThread::~EditorThread() {
    Stop();
    if (worker_.joinable()) worker_.join();
    for (int fd : wakePipe_) {
        if (fd >= 0) close(fd);
    }
}

bool EditorThread::Start(int connection, int periodMs, Serve serve) {
    Stop();
    if (worker_.joinable()) worker_.join();
    if (wakePipe_[0] < 0 && pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    DrainWakePipe();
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

void EditorThread::Wake() {
    if (wakePipe_[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(wakePipe_[1], &byte, 1);
}

void EditorThread::DrainWakePipe() {
    char bytes[64];
    while (wakePipe_[0] >= 0 && read(wakePipe_[0], bytes, sizeof bytes) > 0) {
    }
}

void EditorThread::Run() {
    const auto period = std::chrono::milliseconds(periodMs_);
    auto nextTick = Clock::now() + period;
    while (!stopping_) {
        // Rounded up, so that the thread does not wake just before the tick and spin.
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
            nextTick - Clock::now());
        pollfd watched[2] = {{connection_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        poll(watched, 2, int(std::max<long long>((wait.count() + 999) / 1000, 0)));
        DrainWakePipe();
        if (stopping_) break;
        const auto now = Clock::now();
        const bool timerDue = now >= nextTick;
        if (timerDue) nextTick = std::max(nextTick + period, now + period / 2);
        serve_(timerDue);
    }
}

bool EditorThread::WaitForInput(int otherFd, int timeoutMs) {
    if (stopping_) return false;
    pollfd watched[3] = {{connection_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}, {otherFd, POLLIN, 0}};
    poll(watched, otherFd >= 0 ? 3 : 2, timeoutMs);
    DrainWakePipe();
    return !stopping_;
}

}  // namespace platform::x11
