// The pacing runs on the audio thread, which must never allocate: counts every allocation
// made on the test's thread while blocks are paced.
#include "core/AutomationPacer.h"
#include "core/NoteToMidi.h"
#include "core/PacedTransmission.h"
#include "core/TimeOrderedRelease.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool countingAllocations = false;
thread_local long allocationsSeen = 0;

void* Allocate(std::size_t size) {
    if (countingAllocations) ++allocationsSeen;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

TEST(PacingAllocation, BlocksOfAutomationTransmissionAndNotesAllocateNothing) {
    AutomationPacer pacer;
    PacedTransmission transmission;
    pacer.SetSampleRate(44100);
    transmission.SetSampleRate(44100);
    IMidiMessage list[18];
    for (int i = 0; i < 18; ++i) list[i] = {0, 0xB0, std::uint8_t(40 + i), 64};
    long sent = 0;
    auto send = [&](const IMidiMessage&) { ++sent; };

    allocationsSeen = 0;
    countingAllocations = true;
    for (int block = 0; block < 2000; ++block) {
        if (block % 100 == 0) transmission.Start(list, 18, 3);
        for (std::int32_t offset = 0; offset < 256; offset += 16) {
            ReleaseDue(offset - 1, send, transmission, pacer);
            const int setting = (block + offset) % 19;
            if (pacer.Change(setting, {offset, 0xB0, std::uint8_t(40 + setting), std::uint8_t((block + offset) % 128)})) ++sent;
            IMidiMessage note;
            if (NoteToMidi({true, offset, 0, 60, 0.5}, note)) ++sent;
        }
        ReleaseDue(255, send, transmission, pacer);
        pacer.EndBlock(256);
        transmission.EndBlock(256);
    }
    countingAllocations = false;
    EXPECT_EQ(allocationsSeen, 0);
    EXPECT_GT(sent, 2000);
}

}  // namespace
