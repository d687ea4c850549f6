#pragma once

#include <cstdint>

// One MIDI short message and its sample offset within the current processing block.
struct IMidiMessage {
    std::int32_t offset = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

// An incoming system-exclusive message; the bytes belong to the sender.
struct ISysExMessage {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    const std::uint8_t* bytes = nullptr;
};
