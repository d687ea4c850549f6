#pragma once

#include <chrono>

namespace platform::x11 {

// A pipe that wakes a thread waiting in poll: any thread writes a byte, the waiting thread
// watches the read end and drains it when it wakes.
class WakePipe {
public:
    WakePipe() = default;
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // Makes the pipe once, and empties it; false when it cannot be made.
    bool Open();
    int ReadEnd() const { return ends_[0]; }
    // Any thread.
    void Wake();
    // The waiting thread.
    void Drain();

private:
    int ends_[2] = {-1, -1};
};

// The redraw timer of a thread that waits in poll: how long it may wait, and whether a tick
// came due. A tick that came late is not made up for with a burst of ticks.
class TickSchedule {
public:
    explicit TickSchedule(int periodMs);

    // Rounded up, so that the thread does not wake just before the tick and spin.
    int MillisecondsToNextTick() const;
    // True once for each tick that came due, and schedules the next.
    bool TakeDueTick();

private:
    using Clock = std::chrono::steady_clock;

    std::chrono::milliseconds period_;
    Clock::time_point nextTick_;
};

}  // namespace platform::x11
