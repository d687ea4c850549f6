/*
 * Raises the system timer's resolution to the finest period the device reports, at least 1 ms, for
 * the object's lifetime.
 */
#include "platform/TimerResolution.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

namespace platform {

FineTimerResolution::FineTimerResolution() {
    TIMECAPS capabilities{};
    if (timeGetDevCaps(&capabilities, sizeof capabilities) != TIMERR_NOERROR) return;
    const unsigned period = std::max(1u, unsigned(capabilities.wPeriodMin));
    // period_ stays 0 on any failure, so the destructor ends no period that never began.
    if (timeBeginPeriod(period) == TIMERR_NOERROR) period_ = period;
}

FineTimerResolution::~FineTimerResolution() {
    if (period_ != 0) timeEndPeriod(period_);
}

}  // namespace platform
