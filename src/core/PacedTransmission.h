#pragma once

#include "core/IMidiMessage.h"

#include <algorithm>
#include <array>
#include <cstdint>

// Sends a list of control changes (Init, Transmit, Load, a restored project) one per
// millisecond of audio, by sample offsets instead of sleeps, carried across blocks: the first
// from the offset where it starts, none closer than 1 ms to the transmitted message before it.
// A new list replaces what is left of the old one. Fixed size: nothing is allocated. Audio
// thread, except SetSampleRate (main thread, while inactive).
class PacedTransmission {
public:
    static constexpr int kCapacity = 32;

    void SetSampleRate(double sampleRate);
    void Clear();
    // False, changing nothing, when the list is longer than kCapacity.
    bool Start(const IMidiMessage* messages, int count, std::int32_t offset);
    bool Busy() const { return next_ < count_; }
    // The offset, relative to the current block, of the next message.
    bool Peek(std::int32_t& offset) const {
        if (!Busy()) return false;
        offset = std::int32_t(NextTime() - blockStart_);
        return true;
    }
    // Takes that message (Peek must have found one), its offset set.
    IMidiMessage Pop();
    void EndBlock(std::uint32_t frames);

private:
    static constexpr std::int64_t kNever = INT64_MIN / 2;

    std::int64_t NextTime() const { return std::max({startTime_, lastSent_ + gap_, blockStart_}); }

    std::array<IMidiMessage, kCapacity> messages_{};
    int count_ = 0;
    int next_ = 0;
    std::int64_t startTime_ = 0;
    std::int64_t lastSent_ = kNever;
    std::int64_t blockStart_ = 0;
    std::int64_t gap_ = 48;
};
