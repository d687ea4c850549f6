/*
 * Times are absolute sample counts since Clear, with blockStart_ advanced by EndBlock, so pacing
 * spans blocks.
 */
#include "core/PacedTransmission.h"

#include "core/AudioTime.h"

#include <algorithm>

void PacedTransmission::SetSampleRate(double sampleRate) { gap_ = SamplesPerMillisecond(sampleRate); }

void PacedTransmission::Clear() {
    count_ = next_ = 0;
    lastSent_ = kNever;
    blockStart_ = 0;
}

bool PacedTransmission::Start(const IMidiMessage* messages, int count, std::int32_t offset) {
    if (count < 0 || count > kCapacity || (count > 0 && messages == nullptr)) return false;
    std::copy(messages, messages + count, messages_.begin());
    count_ = count;
    next_ = 0;
    // A negative offset means the block's start. lastSent_ is kept, so the first new message still
    // waits a gap after the old list's last.
    startTime_ = blockStart_ + std::max(offset, 0);
    return true;
}

IMidiMessage PacedTransmission::Pop() {
    if (!Busy()) return {};
    // NextTime is never before blockStart_, so an overdue message goes at offset 0.
    lastSent_ = NextTime();
    IMidiMessage message = messages_[std::size_t(next_++)];
    message.offset = std::int32_t(lastSent_ - blockStart_);
    return message;
}

void PacedTransmission::EndBlock(std::uint32_t frames) { blockStart_ += frames; }
