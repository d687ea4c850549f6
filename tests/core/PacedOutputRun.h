#pragma once

#include "core/IMidiMessage.h"
#include "core/TimeOrderedRelease.h"

#include <cstdint>
#include <vector>

// A control change at a time counted in samples from the first block.
struct TimedControlChange {
    std::int64_t time;
    int controller;
    int value;
    bool operator==(const TimedControlChange&) const = default;
};

// Runs blocks of `frames` through a processing loop as an adapter would: each incoming event
// calls `handle(event, offset, send)` after the panel's messages due before it went out; the
// block ends by releasing the rest of what is due. Returns everything sent, by absolute time.
template <typename Event, typename Handle, typename... Sources>
std::vector<TimedControlChange> RunBlocks(std::uint32_t frames, int blocks, const std::vector<Event>& events,
                                          Handle&& handle, Sources&... sources) {
    std::vector<TimedControlChange> sent;
    std::int64_t blockStart = 0;
    auto send = [&](const IMidiMessage& message) {
        sent.push_back({blockStart + message.offset, message.data1, message.data2});
    };
    std::size_t next = 0;
    for (int block = 0; block < blocks; ++block) {
        while (next < events.size() && events[next].time < blockStart + std::int64_t(frames)) {
            const auto offset = std::int32_t(events[next].time - blockStart);
            ReleaseDue(offset - 1, send, sources...);
            handle(events[next], offset, send);
            ++next;
        }
        ReleaseDue(std::int32_t(frames) - 1, send, sources...);
        (sources.EndBlock(frames), ...);
        blockStart += frames;
    }
    return sent;
}
