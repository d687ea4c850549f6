/*
 * Wraps a nonblocking pipe that wakes a thread waiting in poll, and a fixed-period tick timer for
 * the same loop. Wake writes one byte and Drain reads until the pipe is empty.
 */
#include "platform/x11/WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace platform::x11 {

WakePipe::~WakePipe() {
    for (int fd : ends_) {
        if (fd >= 0) close(fd);
    }
}

bool WakePipe::Open() {
    // A second Open keeps the existing pipe and only empties it.
    if (ends_[0] < 0 && pipe2(ends_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    Drain();
    return true;
}

void WakePipe::Wake() {
    if (ends_[1] < 0) return;
    const char byte = 1;
    // When the pipe is full the write fails; a byte is already waiting, so the reader wakes
    // anyway.
    [[maybe_unused]] const auto written = write(ends_[1], &byte, 1);
}

void WakePipe::Drain() {
    char bytes[64];
    while (ends_[0] >= 0 && read(ends_[0], bytes, sizeof bytes) > 0) {
    }
}

TickSchedule::TickSchedule(int periodMs)
    : period_(std::max(periodMs, 1)), nextTick_(Clock::now() + period_) {}

int TickSchedule::MillisecondsToNextTick() const {
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(nextTick_ - Clock::now());
    // Example: 1500 µs left gives 2 ms; an overdue tick gives 0.
    return int(std::max<long long>((wait.count() + 999) / 1000, 0));
}

bool TickSchedule::TakeDueTick() {
    const auto now = Clock::now();
    if (now < nextTick_) return false;
    // Example: period 10 ms, tick due at 100, now 135: next = max(110, 140) = 140, one tick rather
    // than four.
    nextTick_ = std::max(nextTick_ + period_, now + period_ / 2);
    return true;
}

}  // namespace platform::x11
