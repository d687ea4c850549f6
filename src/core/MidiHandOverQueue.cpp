/*
 * A one-writer, one-reader ring over free-running counters: their difference is the fill, and the
 * index stays valid across wraparound because 128 divides the counter range.
 */
#include "core/MidiHandOverQueue.h"

bool MidiHandOverQueue::TryPush(const IMidiMessage& message) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    // Acquire ensures the reader has finished with the slot about to be overwritten.
    if (written - read_.load(std::memory_order_acquire) == kCapacity) return false;
    slots_[written % kCapacity] = message;
    written_.store(written + 1, std::memory_order_release);
    return true;
}

bool MidiHandOverQueue::Pop(IMidiMessage& message) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    // Pairs with the writer's release, so the slot is complete.
    if (read == written_.load(std::memory_order_acquire)) return false;
    message = slots_[read % kCapacity];
    read_.store(read + 1, std::memory_order_release);
    return true;
}

std::size_t MidiHandOverQueue::Size() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}
