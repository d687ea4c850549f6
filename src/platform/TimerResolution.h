#pragma once

namespace platform {

// Raises the process's timer resolution to 1 ms for the lifetime of the object, so that
// 1-millisecond pauses last about 1 ms where the system's default tick is longer (15.6 ms on
// Windows); the resolution returns to what it was when the object goes. A no-op where sleeps
// are already fine-grained. Editor thread.
class FineTimerResolution {
public:
    FineTimerResolution();
    ~FineTimerResolution();
    FineTimerResolution(const FineTimerResolution&) = delete;
    FineTimerResolution& operator=(const FineTimerResolution&) = delete;

private:
    [[maybe_unused]] unsigned period_ = 0;  // the raised period in ms, 0 when nothing was raised
};

}  // namespace platform
