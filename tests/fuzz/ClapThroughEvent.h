#pragma once

#include <cstdint>

// An incoming event that must go out unchanged at its own time: raw MIDI (a note event
// becomes its MIDI message) or system exclusive.
struct ClapThroughEvent {
    std::uint32_t time = 0;
    bool isSysex = false;
    std::uint8_t midi[3] = {};
    const std::uint8_t* buffer = nullptr;  // system exclusive
    std::uint32_t size = 0;
};
