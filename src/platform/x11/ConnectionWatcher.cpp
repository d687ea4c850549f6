#include "platform/x11/ConnectionWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ConnectionWatcher::ConnectionWatcher() = default;

ConnectionWatcher::~ConnectionWatcher() {
    Stop();
    for (int fd : wakePipe_) {
        if (fd >= 0) close(fd);
    }
}

bool ConnectionWatcher::Start(int connection, int periodMs, Ask ask) {
    Stop();
    if (wakePipe_[0] < 0 && pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    DrainWakePipe();
    connection_ = connection;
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
    Wake();
    worker_.join();
}

bool ConnectionWatcher::TakeRequest(bool& timerDue) {
    if (!asked_) return false;
    timerDue = timerDue_.exchange(false);
    return true;
}

void ConnectionWatcher::Served() {
    asked_ = false;
    Wake();
}

void ConnectionWatcher::Wake() {
    if (wakePipe_[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(wakePipe_[1], &byte, 1);
}

void ConnectionWatcher::DrainWakePipe() {
    char bytes[64];
    while (wakePipe_[0] >= 0 && read(wakePipe_[0], bytes, sizeof bytes) > 0) {
    }
}

void ConnectionWatcher::Run() {
    const auto period = std::chrono::milliseconds(periodMs_);
    auto nextTick = Clock::now() + period;
    while (!stopping_) {
        const bool watching = !asked_;
        // Rounded up, so that the thread does not wake just before the tick and spin.
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(nextTick - Clock::now());
        pollfd watched[2] = {{wakePipe_[0], POLLIN, 0}, {connection_, POLLIN, 0}};
        poll(watched, watching ? 2 : 1, int(std::max<long long>((wait.count() + 999) / 1000, 0)));
        DrainWakePipe();
        if (stopping_) break;
        const auto now = Clock::now();
        if (now >= nextTick) {
            timerDue_ = true;
            nextTick = std::max(nextTick + period, now + period / 2);
        }
        const bool readable = watching && watched[1].revents != 0;
        if ((readable || timerDue_) && !asked_.exchange(true)) ask_();
    }
}

}  // namespace platform::x11
