#include "core/TransmissionSlot.h"

#include <algorithm>

bool TransmissionSlot::Offer(const IMidiMessage* messages, int count) {
    if (count < 0 || count > PacedTransmission::kCapacity || (count > 0 && messages == nullptr)) return false;
    for (;;) {
        int expected = state_.load(std::memory_order_acquire);
        if ((expected == kEmpty || expected == kReady) &&
            state_.compare_exchange_weak(expected, kWriting, std::memory_order_acq_rel)) {
            break;
        }
        // The audio thread copies for a moment only.
    }
    std::copy(messages, messages + count, messages_.begin());
    count_ = count;
    state_.store(kReady, std::memory_order_release);
    return true;
}

bool TransmissionSlot::TakeInto(PacedTransmission& paced, std::int32_t offset) {
    // A plain load first: most blocks find nothing and pay for no locked instruction.
    if (state_.load(std::memory_order_relaxed) != kReady) return false;
    int expected = kReady;
    if (!state_.compare_exchange_strong(expected, kReading, std::memory_order_acq_rel)) return false;
    paced.Start(messages_.data(), count_, offset);
    state_.store(kEmpty, std::memory_order_release);
    return true;
}
