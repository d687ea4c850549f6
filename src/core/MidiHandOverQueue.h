#pragma once

#include "core/IMidiMessage.h"

#include <array>
#include <atomic>
#include <cstddef>

// Hands the MIDI that other threads send to the audio thread, in a host that takes events
// only while it processes: one writer side, one reader side, no lock, no allocation. Fixed
// room for four whole transmissions of the controller state. The writers (the editor
// thread, the host's thread) take turns under the instance lock, so that there is one
// writer at a time; the reader is the audio thread.
class MidiHandOverQueue {
public:
    static constexpr std::size_t kCapacity = 128;

    // A writer, with the instance lock held. False when the queue is full: nothing is taken.
    bool TryPush(const IMidiMessage& message);
    // Audio thread. The oldest message; false when none waits.
    bool Pop(IMidiMessage& message);
    // Any thread: how many messages wait (exact only on the audio thread and when no writer
    // runs).
    std::size_t Size() const;

private:
    std::array<IMidiMessage, kCapacity> slots_{};
    std::atomic<std::size_t> written_{0};  // counts every message ever pushed
    std::atomic<std::size_t> read_{0};     // counts every message ever popped
};
