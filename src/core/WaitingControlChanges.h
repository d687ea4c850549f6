#pragma once

#include "core/IMidiMessage.h"

#include <array>
#include <cstdint>

// The control changes the audio thread received but could not follow yet, because another
// thread held the instance lock: only the latest value of each controller on each channel
// counts, so a fixed table holds them all, however many arrive. Audio thread only.
class WaitingControlChanges {
public:
    WaitingControlChanges() { latest_.fill(kNone); }

    // Keeps a control change (status 0xB0 to 0xBF, controller below 128).
    void Keep(const IMidiMessage& controlChange);
    bool Empty() const { return count_ == 0; }
    // Hands every kept control change to `follow`, by channel and controller, and forgets it.
    template <typename Follow>
    void TakeAll(Follow&& follow);

private:
    static constexpr std::int16_t kNone = -1;
    static constexpr int kControllers = 128;

    std::array<std::int16_t, 16 * kControllers> latest_{};
    int count_ = 0;
};

template <typename Follow>
void WaitingControlChanges::TakeAll(Follow&& follow) {
    for (int slot = 0; count_ > 0 && slot < int(latest_.size()); ++slot) {
        std::int16_t& value = latest_[std::size_t(slot)];
        if (value == kNone) continue;
        IMidiMessage message;
        message.status = std::uint8_t(0xB0 | slot / kControllers);
        message.data1 = std::uint8_t(slot % kControllers);
        message.data2 = std::uint8_t(value);
        value = kNone;
        --count_;
        follow(message);
    }
}
