#pragma once

#include "core/IMidiMessage.h"
#include "core/PacedTransmission.h"

#include <array>
#include <atomic>

// Hands one transmission (Init, Transmit, Load, a restored project) to the audio thread, which
// paces it: a newer one replaces one not yet taken. Neither side allocates; the audio thread
// never waits (a writer that finds the audio thread copying waits for it instead).
class TransmissionSlot {
public:
    // Any thread but the audio thread. False, changing nothing, for a list longer than the
    // paced transmission holds.
    bool Offer(const IMidiMessage* messages, int count);
    // Audio thread: starts the offered list at `offset` in `paced`; false when none waits.
    bool TakeInto(PacedTransmission& paced, std::int32_t offset);

private:
    enum State : int { kEmpty, kWriting, kReady, kReading };

    std::array<IMidiMessage, PacedTransmission::kCapacity> messages_{};
    int count_ = 0;
    std::atomic<int> state_{kEmpty};
};
