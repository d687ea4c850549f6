/*
 * Checks the conversion of note events to MIDI note messages, table driven. A normalized velocity
 * is scaled by 127 and rounded. A note-on never drops below 1, so it cannot turn into a note-off,
 * and a note-off may be 0. Channels outside 0 to 15 and keys outside 0 to 127 are refused, which
 * includes -1 for any.
 */
#include "core/NoteToMidi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct NoteCase {
    NoteEventFields note;
    bool converts;
    // Expected note-on or note-off status with the channel in the low nibble, key and 7-bit
    // velocity.
    std::uint8_t status, key, velocity;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const NoteCase kCases[] = {
    {{true, 7, 0, 60, 100.0 / 127.0}, true, 0x90, 60, 100},
    {{true, 0, 0, 60, 0.787402}, true, 0x90, 60, 100},  // what qtractor sends for 100
    {{true, 0, 15, 127, 1.0}, true, 0x9F, 127, 127},
    {{true, 0, 0, 0, 0.5}, true, 0x90, 0, 64},           // 63.5 rounds to the nearest, up
    {{true, 0, 0, 60, 0.0}, true, 0x90, 60, 1},          // a note-on never becomes a note-off
    {{true, 0, 0, 60, 0.003}, true, 0x90, 60, 1},
    {{true, 0, 0, 60, kNaN}, true, 0x90, 60, 1},
    {{true, 0, 0, 60, 7.0}, true, 0x90, 60, 127},
    {{false, 0, 3, 64, 0.0}, true, 0x83, 64, 0},
    {{false, 0, 3, 64, 0.25}, true, 0x83, 64, 32},
    {{false, 0, 3, 64, -1.0}, true, 0x83, 64, 0},
    {{true, 0, -1, 60, 0.5}, false, 0, 0, 0},           // any channel
    {{false, 0, 0, -1, 0.5}, false, 0, 0, 0},           // any key
    {{true, 0, 16, 60, 0.5}, false, 0, 0, 0},
    {{true, 0, 0, 128, 0.5}, false, 0, 0, 0},
};

TEST(NoteToMidi, ConvertsNoteEventsToNoteMessages) {
    for (const NoteCase& c : kCases) {
        // Filled with values a conversion would never produce, so a refused event can be seen to
        // leave the message untouched.
        IMidiMessage message{-5, 1, 2, 3};
        ASSERT_EQ(NoteToMidi(c.note, message), c.converts) << c.note.channel << " " << c.note.key;
        if (!c.converts) {
            EXPECT_EQ(message.offset, -5);
            EXPECT_EQ(message.status, 1);
            continue;
        }
        EXPECT_EQ(message.offset, c.note.offset);
        EXPECT_EQ(message.status, c.status);
        EXPECT_EQ(message.data1, c.key);
        EXPECT_EQ(message.data2, c.velocity) << c.note.velocity;
    }
}

}  // namespace
