#include "platform/TimerResolution.h"

namespace platform {

// POSIX sleeps are not bound to a coarse system tick.
FineTimerResolution::FineTimerResolution() = default;
FineTimerResolution::~FineTimerResolution() = default;

}  // namespace platform
