/*
 * A ring buffer for one writer and one reader: both counters only grow, their difference is the
 * number of unread edits, and each slot is filled before its counter is published with release.
 */
#include "core/HostEditQueue.h"

bool HostEditQueue::TryPush(const Edit& edit) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    // Full once kCapacity edits are unread.
    if (written - read_.load(std::memory_order_acquire) >= kCapacity) return false;
    slots_[written % kCapacity] = edit;
    written_.store(written + 1, std::memory_order_release);
    return true;
}

bool HostEditQueue::Pop(Edit& edit) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    if (read == written_.load(std::memory_order_acquire)) return false;
    edit = slots_[read % kCapacity];
    read_.store(read + 1, std::memory_order_release);
    return true;
}
