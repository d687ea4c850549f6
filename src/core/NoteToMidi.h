#pragma once

#include "core/IMidiMessage.h"

#include <cstdint>

// A note event of a plugin interface, in the terms MIDI needs: channel 0..15, key 0..127,
// velocity 0..1. -1 as channel or key means "any", which no MIDI message can say.
struct NoteEventFields {
    bool isNoteOn = true;
    std::int32_t offset = 0;
    int channel = 0;
    int key = 0;
    double velocity = 0.0;
};

// The MIDI note-on or note-off for a note event: velocity × 127 rounded to the nearest, at
// least 1 for a note-on (a note-on of velocity 0 is a note-off in MIDI). False, leaving
// `message` as it was, when the event names no single channel and key.
bool NoteToMidi(const NoteEventFields& note, IMidiMessage& message);
