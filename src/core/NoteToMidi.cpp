/*
 * Rejects events without a single channel and key, then builds the note-on or note-off bytes.
 */
#include "core/NoteToMidi.h"

#include <algorithm>
#include <cmath>

bool NoteToMidi(const NoteEventFields& note, IMidiMessage& message) {
    if (note.channel < 0 || note.channel > 15 || note.key < 0 || note.key > 127) return false;
    const double velocity = std::isnan(note.velocity) ? 0.0 : std::clamp(note.velocity, 0.0, 1.0);
    // Velocity 0.5 gives lround(63.5) = 64; a note-on of 0.001 rounds to 0 and is raised to 1.
    int midiVelocity = int(std::lround(velocity * 127.0));
    if (note.isNoteOn) midiVelocity = std::max(midiVelocity, 1);
    message.offset = note.offset;
    message.status = std::uint8_t((note.isNoteOn ? 0x90 : 0x80) | note.channel);
    message.data1 = std::uint8_t(note.key);
    message.data2 = std::uint8_t(midiVelocity);
    return true;
}
