#pragma once

#include "core/IMidiMessage.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What arrives at the input port, handed from the MIDI system's thread to the editor's: one
// slot per followed controller holding the latest value sent on the panel's channel, and a
// count of every message that arrived. However fast the instrument sends, the panel ends at
// the last value sent; the MIDI thread never waits, allocates or prints.
class MidiInputMailbox {
public:
    // `controllers`: the controller numbers the panel follows, 0..127.
    explicit MidiInputMailbox(const std::vector<int>& controllers);

    // MIDI thread: one message as the system delivered it.
    void Arrived(const std::uint8_t* bytes, std::size_t size);

    // Editor thread: the panel's channel, 1..16; control changes on other channels are not
    // kept.
    void FollowChannel(int channel) { channel_.store(channel, std::memory_order_relaxed); }
    // Editor thread: the control changes kept since the last call, one per controller (its
    // latest), in the order of the controllers given.
    std::vector<IMidiMessage> TakeLatest();
    // Editor thread: forgets what was not taken yet.
    void Clear();
    // Any thread: messages that arrived since construction.
    std::uint64_t ArrivedCount() const { return arrived_.load(std::memory_order_relaxed); }

private:
    static constexpr std::uint32_t kFresh = 0x10000;

    std::vector<int> controllers_;
    std::array<int, 128> slotOf_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> slots_;  // kFresh | status << 8 | value
    std::atomic<int> channel_{1};
    std::atomic<std::uint64_t> arrived_{0};
};
