/*
 * Stores a control change's value in the slot for its channel and controller, and counts a slot
 * only the first time it fills.
 */
#include "core/WaitingControlChanges.h"

void WaitingControlChanges::Keep(const IMidiMessage& controlChange) {
    const std::size_t slot = std::size_t((controlChange.status & 0x0F) * kControllers +
                                         (controlChange.data1 & 0x7F));
    if (latest_[slot] == kNone) ++count_;
    latest_[slot] = std::int16_t(controlChange.data2);
}
