// The pacing runs on the audio thread, which must never allocate: counts every allocation
// made on the test's thread while blocks are paced.
#include "core/AutomationPacer.h"
#include "core/NoteToMidi.h"
#include "core/PacedTransmission.h"
#include "core/TimeOrderedRelease.h"
#include "lib/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

// Eighteen control changes (controllers 40 to 57, value 64) are paced out by the transmission,
// while automation changes and a note go in at sixteen points of each 256-sample block.
TEST(PacingAllocation, BlocksOfAutomationTransmissionAndNotesAllocateNothing) {
    AutomationPacer pacer;
    PacedTransmission transmission;
    pacer.SetSampleRate(44100);
    transmission.SetSampleRate(44100);
    IMidiMessage list[18];
    for (int i = 0; i < 18; ++i) list[i] = {0, 0xB0, std::uint8_t(40 + i), 64};
    long sent = 0;
    auto send = [&](const IMidiMessage&) { ++sent; };

    AllocationCounter counter;
    for (int block = 0; block < 2000; ++block) {
        // Restarted at blocks 0, 100 and so on up to 1900.
        if (block % 100 == 0) transmission.Start(list, 18, 3);
        for (std::int32_t offset = 0; offset < 256; offset += 16) {
            // The release is inclusive, so offset - 1 lets out everything due before this offset;
            // at offset 0 the bound is -1 and nothing is released.
            ReleaseDue(offset - 1, send, transmission, pacer);
            const int setting = (block + offset) % 19;
            if (pacer.Change(setting, {offset, 0xB0, std::uint8_t(40 + setting), std::uint8_t((block + offset) % 128)})) ++sent;
            IMidiMessage note;
            if (NoteToMidi({true, offset, 0, 60, 0.5}, note)) ++sent;
        }
        // Lets out what is left up to the block's last sample before EndBlock(256) moves the
        // pacers on to the next block.
        ReleaseDue(255, send, transmission, pacer);
        pacer.EndBlock(256);
        transmission.EndBlock(256);
    }
    // The counter is made after setup, so only allocations inside the block loop count.
    EXPECT_EQ(counter.Count(), 0);
    // Requires more than one message per block on average, so a run that sends nothing cannot
    // pass.
    EXPECT_GT(sent, 2000);
}

}  // namespace
