/*
 * Keeps a fixed ring of MIDI entries on a running frame timeline. Push stamps each entry with the
 * end of the open block, StartBlock moves the block forward, and PopDue places the oldest entry on
 * the timeline and returns its offset within the block.
 */
#include "vst2/DeferredMidiQueue.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kLargestSampleRate = 10'000'000.0;
}  // namespace

int DeferredMidiQueue::SpacingFrames(double sampleRate) {
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) sampleRate = kFallbackSampleRate;
    sampleRate = std::min(sampleRate, kLargestSampleRate);
    // At 44100 Hz this is ceil(44.1) = 45 frames. A rate that is zero, negative or not finite
    // counts as 44100, and any rate above 10 MHz counts as 10 MHz.
    return std::max(1, int(std::ceil(sampleRate / 1000.0)));
}

bool DeferredMidiQueue::Push(const IMidiMessage& message, bool keepsOwnOffset) {
    if (count_ == kCapacity) {
        ++refused_;
        return false;
    }
    // Nothing can go before the next block, which starts where the open one ends.
    const std::int64_t ownOffset = keepsOwnOffset ? std::max(message.offset, 0) : 0;
    entries_[std::size_t((first_ + count_) % kCapacity)] =
        Entry{message, blockEnd_ + ownOffset, keepsOwnOffset};
    ++count_;
    return true;
}

void DeferredMidiQueue::StartBlock(int frames, int spacingFrames) {
    blockStart_ = blockEnd_;
    blockEnd_ = blockStart_ + std::max(frames, 0);
    spacing_ = std::max(spacingFrames, 1);
}

bool DeferredMidiQueue::PopDue(IMidiMessage& message) {
    if (count_ == 0) return false;
    const Entry& entry = entries_[std::size_t(first_)];
    // An own offset past the end of its block is taken as the block's last frame.
    std::int64_t place = std::min(entry.wanted, blockEnd_ - 1);
    // Example with spacing 45: the last message went to frame 250 and the block spans 256 to 511.
    // An entry wanting 256 goes to max(256, 295) = 295, which is offset 39 in the block.
    if (anyPlaced_) place = std::max(place, lastPlaced_ + (entry.keepsOwnOffset ? 0 : spacing_));
    place = std::max(place, blockStart_);
    if (place >= blockEnd_) return false;

    message = entry.message;
    message.offset = std::int32_t(place - blockStart_);
    lastPlaced_ = place;
    anyPlaced_ = true;
    first_ = (first_ + 1) % kCapacity;
    --count_;
    return true;
}
