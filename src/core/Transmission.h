#pragma once

#include "core/IMidiMessage.h"

#include <vector>

// What Init and Transmit send: one control change per bound setting, in the bindings' order,
// to go out at least kGapMilliseconds apart. The core only makes the list; the owner paces it
// (with the pauses outside every lock) or places it at sample offsets.
struct Transmission {
    static constexpr int kGapMilliseconds = 1;
    std::vector<IMidiMessage> messages;
};
