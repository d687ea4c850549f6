#pragma once

#include <atomic>
#include <cstdint>

// Tells the editor thread which parameters changed on another thread, without a lock and
// without allocating: one flag per parameter index, all in one word. The editor takes the
// whole set at its next redraw tick and reads the values under the instance lock.
class EditorValueMailbox {
public:
    static constexpr int kCapacity = 64;

    // Any thread. False for an index the mailbox cannot hold.
    bool Post(int index);
    // Editor thread. The indices posted since the last call, as bits; the mailbox is empty
    // afterwards.
    std::uint64_t TakeAll() { return posted_.exchange(0, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint64_t> posted_{0};
};
