/*
 * Checks that the automation pacer lets each setting out at most once per millisecond of samples.
 * RunCase feeds each host change through the shared block loop, sending a message at once when
 * Change accepts it. A held message is left for the loop to release when it falls due. The cases
 * cover holding and dropping values, known values, merging of settings, and rates that are not
 * whole kilohertz; two further tests cover Clear and indexes outside the table.
 */
#include "PacedOutputRun.h"
#include "core/AutomationPacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A host's change of setting `setting` (sent on controller 40 + setting), or with `known` a
// value the setting took without a message.
struct Change {
    // Absolute sample time from the first block; RunBlocks turns it into an offset inside the
    // block that contains it.
    std::int64_t time;
    int setting;
    int value;
    // A known change is only told to the pacer through Know and never becomes a message, so later
    // changes to the same value send nothing.
    bool known = false;
};

struct PacerCase {
    std::string name;
    double sampleRate;
    std::uint32_t frames;
    std::vector<Change> changes;
    std::vector<TimedControlChange> expected;
};

// Expected messages carry controller 40 + setting and the absolute time at which the loop released
// them.
std::vector<TimedControlChange> RunCase(const PacerCase& c) {
    AutomationPacer pacer;
    pacer.SetSampleRate(c.sampleRate);
    auto handle = [&](const Change& change, std::int32_t offset, auto& send) {
        if (change.known) {
            pacer.Know(change.setting, std::uint8_t(change.value));
            return;
        }
        // Status 0xB0 is a control change on the first MIDI channel; Change returns true when the
        // message may go out at this offset, and otherwise holds it for ReleaseDue to send later.
        IMidiMessage message{offset, 0xB0, std::uint8_t(40 + change.setting), std::uint8_t(change.value)};
        if (pacer.Change(change.setting, message)) send(message);
    };
    // Runs past 400 samples plus two blocks so held messages have time to fall due. At 64 frames
    // that is 6 + 2 = 8 blocks, or 512 samples, which covers the last release at 106.
    const int blocks = int(400 / c.frames) + 2;
    return RunBlocks(c.frames, blocks, c.changes, handle, pacer);
}

// At 48 kHz one millisecond is 48 samples; at 44.1 kHz it is 45 (never less than 1 ms).
const PacerCase kCases[] = {
    {"lone change at its own offset", 48000, 64, {{10, 0, 5}}, {{10, 40, 5}}},
    {"second change within 1 ms waits 1 ms after the first message", 48000, 64,
     {{10, 0, 1}, {30, 0, 2}}, {{10, 40, 1}, {58, 40, 2}}},
    {"values in between are dropped, the latest goes out", 48000, 256,
     {{10, 0, 1}, {20, 0, 2}, {30, 0, 3}, {40, 0, 4}}, {{10, 40, 1}, {58, 40, 4}}},
    {"held value is carried into the next block", 48000, 64,
     {{40, 0, 1}, {50, 0, 2}}, {{40, 40, 1}, {88, 40, 2}}},
    {"change after 1 ms goes out at its own offset", 48000, 64,
     {{10, 0, 1}, {58, 0, 2}, {200, 0, 3}}, {{10, 40, 1}, {58, 40, 2}, {200, 40, 3}}},
    {"a change during the wait after a held message waits for it", 48000, 64,
     {{10, 0, 1}, {20, 0, 2}, {60, 0, 3}}, {{10, 40, 1}, {58, 40, 2}, {106, 40, 3}}},
    {"same stepped value sends nothing", 48000, 64,
     {{10, 0, 7}, {100, 0, 7}, {300, 0, 7}}, {{10, 40, 7}}},
    {"returning to the sent value within 1 ms drops the held one", 48000, 64,
     {{10, 0, 1}, {20, 0, 2}, {30, 0, 1}}, {{10, 40, 1}}},
    {"a known value (followed, restored) sends nothing", 48000, 64,
     {{5, 0, 9, true}, {10, 0, 9}}, {}},
    {"a known value drops the held one", 48000, 64,
     {{10, 0, 1}, {20, 0, 2}, {30, 0, 2, true}, {40, 0, 2}}, {{10, 40, 1}}},
    {"settings are paced apart and merged in time order", 48000, 64,
     {{5, 1, 1}, {10, 0, 1}, {20, 0, 2}, {30, 1, 2}},
     {{5, 41, 1}, {10, 40, 1}, {53, 41, 2}, {58, 40, 2}}},
    {"44.1 kHz rounds 1 ms up to 45 samples", 44100, 32,
     {{0, 0, 1}, {1, 0, 2}}, {{0, 40, 1}, {45, 40, 2}}},
    {"a block of one frame", 48000, 1,
     {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, {{0, 40, 1}, {48, 40, 3}}},
};

// For example, with changes at 10 and 30 the first goes out at 10 and the second waits until 10 +
// 48 = 58.
TEST(AutomationPacer, PacesEachSettingToOneMessagePerMillisecond) {
    for (const PacerCase& c : kCases) EXPECT_EQ(RunCase(c), c.expected) << c.name;
}

TEST(AutomationPacer, ClearForgetsHeldMessagesAndValues) {
    AutomationPacer pacer;
    pacer.SetSampleRate(48000);
    EXPECT_TRUE(pacer.Change(0, {0, 0xB0, 40, 1}));
    // Offset 1 is within a millisecond of the first message, so the second value is held rather
    // than sent.
    EXPECT_FALSE(pacer.Change(0, {1, 0xB0, 40, 2}));
    pacer.Clear();
    std::int32_t offset = 0;
    EXPECT_FALSE(pacer.Peek(offset));
    // Value 1 was the value last sent before Clear; being accepted again shows Clear forgot it as
    // well as the held message.
    EXPECT_TRUE(pacer.Change(0, {1, 0xB0, 40, 1}));
}

// Both -1 and kSettings fall outside the table, so Change refuses them and Know stores nothing
// that Peek could find.
TEST(AutomationPacer, IgnoresSettingsOutsideItsTable) {
    AutomationPacer pacer;
    EXPECT_FALSE(pacer.Change(-1, {0, 0xB0, 40, 1}));
    EXPECT_FALSE(pacer.Change(AutomationPacer::kSettings, {0, 0xB0, 40, 1}));
    pacer.Know(AutomationPacer::kSettings, 1);
    std::int32_t offset = 0;
    EXPECT_FALSE(pacer.Peek(offset));
}

}  // namespace
