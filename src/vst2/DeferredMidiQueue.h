#pragma once

#include "core/IMidiMessage.h"

#include <array>
#include <cstdint>

// Holds the MIDI an instance sends outside processing, for hosts that keep events only while
// they process, and hands it out at the start of the next processing calls. Bounded and
// allocation-free: when full it refuses the newest message and counts the refusal.
//
// Every message has a place on a running timeline of frames. A message that keeps its own
// offset (MIDI through) wants its offset into the next block; any other message wants to come
// at least one spacing after the message before it, so that messages queued at different
// times reach the instrument as far apart as they were made. A message never comes before
// the one queued ahead of it, and what does not fit in a block waits for the next.
//
// The audio thread's own: the MIDI of other threads reaches it through a hand-over queue.
class DeferredMidiQueue {
public:
    static constexpr int kCapacity = 512;

    // Audio thread. False when the queue is full: the message is refused and counted.
    bool Push(const IMidiMessage& message, bool keepsOwnOffset);

    // Audio thread, at the start of a processing call: opens a block of `frames` frames in
    // which messages that are not MIDI through stay `spacingFrames` apart.
    void StartBlock(int frames, int spacingFrames);
    // Audio thread: takes the next message that is due in the open block, with its offset
    // in that block; false when the queue is empty or the next message waits for a later
    // block.
    bool PopDue(IMidiMessage& message);

    int Size() const { return count_; }
    long long RefusedCount() const { return refused_; }

    // Frames that make at least one millisecond at the sample rate (never less than 1).
    static int SpacingFrames(double sampleRate);

private:
    struct Entry {
        IMidiMessage message;
        std::int64_t wanted;  // earliest place on the timeline, for messages with own offsets
        bool keepsOwnOffset;
    };

    std::array<Entry, kCapacity> entries_{};
    int first_ = 0;
    int count_ = 0;
    long long refused_ = 0;

    // The timeline: where the open block starts and ends, and where the last message went.
    std::int64_t blockStart_ = 0;
    std::int64_t blockEnd_ = 0;
    std::int64_t lastPlaced_ = 0;
    bool anyPlaced_ = false;
    int spacing_ = 1;
};
