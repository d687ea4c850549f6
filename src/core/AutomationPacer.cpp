/*
 * Implements the pacer's bookkeeping beside the inline Change: the gap in samples, a running
 * sample clock that EndBlock advances, and the search for the earliest held-back message that Peek
 * and Pop share.
 */
#include "core/AutomationPacer.h"

#include "core/AudioTime.h"

#include <algorithm>

void AutomationPacer::SetSampleRate(double sampleRate) { gap_ = SamplesPerMillisecond(sampleRate); }

void AutomationPacer::Clear() {
    settings_.fill(Setting{});
    heldCount_ = 0;
    blockStart_ = 0;
}

void AutomationPacer::Know(int setting, std::uint8_t controllerValue) {
    if (setting < 0 || setting >= kSettings) return;
    Setting& state = settings_[std::size_t(setting)];
    state.sentValue = controllerValue;
    SetHeld(state, false);
}

int AutomationPacer::EarliestHeld() const {
    int earliest = -1;
    if (heldCount_ == 0) return earliest;
    for (int i = 0; i < kSettings; ++i) {
        const Setting& state = settings_[std::size_t(i)];
        // A linear scan over all 32 settings; on equal due times the lower setting index is kept.
        if (state.held && (earliest < 0 || DueTime(state) < DueTime(settings_[std::size_t(earliest)]))) earliest = i;
    }
    return earliest;
}

bool AutomationPacer::PeekHeld(std::int32_t& offset) const {
    const int earliest = EarliestHeld();
    if (earliest < 0) return false;
    offset = std::int32_t(std::max<std::int64_t>(DueTime(settings_[std::size_t(earliest)]) - blockStart_, 0));
    return true;
}

IMidiMessage AutomationPacer::Pop() {
    const int earliest = EarliestHeld();
    if (earliest < 0) return {};
    Setting& state = settings_[std::size_t(earliest)];
    IMidiMessage message = state.heldMessage;
    // A message held across blocks whose due time has already passed goes out at offset 0 rather
    // than at a negative one: due at 1000 in a block starting at 1024, it gets offset 0 and
    // lastSent 1024.
    state.lastSent = std::max(DueTime(state), blockStart_);
    message.offset = std::int32_t(state.lastSent - blockStart_);
    state.sentValue = message.data2;
    SetHeld(state, false);
    return message;
}

void AutomationPacer::EndBlock(std::uint32_t frames) { blockStart_ += frames; }
