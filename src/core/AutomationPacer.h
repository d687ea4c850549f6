#pragma once

#include "core/IMidiMessage.h"

#include <array>
#include <cstdint>

// Paces the control changes that a host's automation causes, per setting: a change goes out
// at its own sample offset unless the setting sent a message less than 1 ms of audio before;
// then only the latest value is kept and goes out 1 ms after that message, in a later block
// when the block ends first. A change to the value the setting already has (sent or held
// back) sends nothing. Fixed tables only: nothing is allocated. Audio thread, except
// SetSampleRate (main thread, while inactive).
class AutomationPacer {
public:
    static constexpr int kSettings = 32;

    void SetSampleRate(double sampleRate);
    // Forgets every held-back message, every value and every time.
    void Clear();
    // The setting now has this controller value without a message of ours (followed, restored,
    // sent by a transmission): a later change to it sends nothing, a held-back one is dropped.
    void Know(int setting, std::uint8_t controllerValue);
    // A new value from the host: `controlChange` carries the stepped controller value as data2
    // and its offset in the current block. True when it is to be sent now, at that offset.
    bool Change(int setting, const IMidiMessage& controlChange) {
        if (setting < 0 || setting >= kSettings) return false;
        Setting& state = settings_[std::size_t(setting)];
        const std::int64_t now = blockStart_ + controlChange.offset;
        const bool mayGoNow = DueTime(state) <= now;
        // A held value whose time has come is overtaken by this newer one.
        if (state.held && mayGoNow) SetHeld(state, false);
        if (controlChange.data2 == state.sentValue) {
            SetHeld(state, false);
            return false;
        }
        if (!mayGoNow) {
            SetHeld(state, true);
            state.heldMessage = controlChange;
            return false;
        }
        state.sentValue = controlChange.data2;
        state.lastSent = now;
        return true;
    }
    // The offset, relative to the current block, of the earliest held-back message.
    bool Peek(std::int32_t& offset) const { return heldCount_ > 0 && PeekHeld(offset); }
    // Takes that message (Peek must have found one) and counts it as sent.
    IMidiMessage Pop();
    // The current block had `frames` frames; held-back messages carry into the next one.
    void EndBlock(std::uint32_t frames);

private:
    static constexpr std::int64_t kNever = INT64_MIN / 2;
    static constexpr int kUnknown = -1;

    struct Setting {
        int sentValue = kUnknown;  // what the instrument has: sent by us or known
        std::int64_t lastSent = kNever;
        bool held = false;
        IMidiMessage heldMessage;
    };

    int EarliestHeld() const;
    bool PeekHeld(std::int32_t& offset) const;
    void SetHeld(Setting& state, bool held) {
        if (state.held != held) heldCount_ += held ? 1 : -1;
        state.held = held;
    }
    std::int64_t DueTime(const Setting& state) const { return state.lastSent + gap_; }

    std::array<Setting, kSettings> settings_{};
    int heldCount_ = 0;  // so that a block without held messages looks at none
    std::int64_t blockStart_ = 0;
    std::int64_t gap_ = 48;
};
