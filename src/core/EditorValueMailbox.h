#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Hands parameter values from any thread to the editor thread without a lock and without
// allocating. Each index has one slot with its latest value (natural units) and the control
// position that goes with it (0..1), and two flags in one word each: "the rows move to the
// position" and "the value texts show the value". The editor takes both sets at its next
// redraw tick; a value posted again meanwhile is simply the newer one, and a slot written
// while it is being taken is posted again, so the editor sees it at the following tick.
class EditorValueMailbox {
public:
    static constexpr int kCapacity = 64;

    // What one take found: the indices as bits.
    struct Taken {
        std::uint64_t moved = 0;  // the rows take the position (and the texts the value)
        std::uint64_t shown = 0;  // the texts take the value
    };

    // Any thread. The rows move to `position` and show `value`. False for an index the
    // mailbox cannot hold.
    bool Post(int index, double position, double value);
    // Any thread. Only the value texts take `value`; the rows stay where they are.
    bool PostShownValue(int index, double value);
    // Editor thread. The indices posted since the last call; the mailbox is empty afterwards.
    Taken TakeAll();
    // Editor thread, for an index TakeAll returned.
    double Position(int index) const;
    double Value(int index) const;

private:
    std::array<std::atomic<double>, kCapacity> positions_{};
    std::array<std::atomic<double>, kCapacity> values_{};
    std::atomic<std::uint64_t> moved_{0};
    std::atomic<std::uint64_t> shown_{0};
};
