#pragma once

#include "core/IMidiMessage.h"

#include <cstdint>

// Merges the panel's held-back messages into the block's output in time order. Each source
// (AutomationPacer, PacedTransmission, ...) offers `bool Peek(std::int32_t& offset)` and
// `IMidiMessage Pop()`. A processing call walks its incoming events in order and, before it
// passes on an event at offset t, calls ReleaseDue(t - 1, ...) so that the panel's messages
// due before t go out first; at the end of the block it calls ReleaseDue(frames - 1, ...).
// The earliest message goes first; on equal offsets the source listed first. Audio thread.
template <typename Send, typename... Sources>
void ReleaseInTimeOrder(std::int32_t until, Send&& send, Sources&... sources) {
    for (;;) {
        std::int32_t earliest = 0;
        int chosen = -1;
        int index = 0;
        auto consider = [&](auto& source) {
            std::int32_t offset = 0;
            if (source.Peek(offset) && offset <= until && (chosen < 0 || offset < earliest)) {
                earliest = offset;
                chosen = index;
            }
            ++index;
        };
        (consider(sources), ...);
        if (chosen < 0) return;
        index = 0;
        auto take = [&](auto& source) {
            if (index++ == chosen) send(source.Pop());
        };
        (take(sources), ...);
    }
}

template <typename Send, typename... Sources>
inline void ReleaseDue(std::int32_t until, Send&& send, Sources&... sources) {
    // Kept small so that the calls that find nothing due, most of them, cost a few loads.
    std::int32_t next = 0;
    if (((sources.Peek(next) && next <= until) || ...)) ReleaseInTimeOrder(until, send, sources...);
}
