// The audio thread must never allocate: counts every allocation made on the test's thread
// while it processes audio and MIDI in steady state.
#include "FakeHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool countingAllocations = false;
thread_local long allocationsSeen = 0;

void* Allocate(std::size_t size) {
    if (countingAllocations && FakeHost::callbackDepth == 0) ++allocationsSeen;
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

using namespace vst;

namespace {

// Counts allocations on this thread for the life of the object.
class AllocationCounter {
public:
    AllocationCounter() {
        allocationsSeen = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    long Count() const { return allocationsSeen; }
};

void ProcessEverything(Instance& instance, int cycles) {
    float left[256] = {}, right[256] = {};
    double leftDouble[256] = {}, rightDouble[256] = {};
    float* floats[] = {left, right};
    double* doubles[] = {leftDouble, rightDouble};
    // Four notes, then control changes that the panel follows (a number and a listed value).
    VstMidiEvent notes[6] = {};
    VstEvent* pointers[6];
    for (int i = 0; i < 6; ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = i * 10;
        notes[i].midiData[0] = char(i < 4 ? 0x90 : 0xB0);
        notes[i].midiData[1] = char(i < 4 ? 60 + i : 44 - 2 * (i - 4));
        notes[i].midiData[2] = 100;
        pointers[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[6];
    } list{6, 0, {pointers[0], pointers[1], pointers[2], pointers[3], pointers[4], pointers[5]}};
    for (int cycle = 0; cycle < cycles; ++cycle) {
        instance.Dispatch(effProcessEvents, 0, 0, &list);
        instance.effect->processReplacing(instance.effect, floats, floats, 256);
        instance.effect->process(instance.effect, floats, floats, 256);
        instance.effect->processDoubleReplacing(instance.effect, doubles, doubles, 256);
        instance.effect->processReplacing(instance.effect, floats, floats, 256 * (cycle % 2));
    }
}

TEST(AudioThread, ProcessingAndMidiThroughAllocateNothing) {
    for (const char* product : {"", "Ardour", "Carla"}) {
        Instance instance;
        instance.host.productText = product;
        instance.host.midiOut.reserve(100000);
        instance.host.midiOffsets.reserve(100000);
        instance.Dispatch(effOpen);
        instance.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        instance.Dispatch(effSetBlockSize, 0, 256);
        instance.Dispatch(effMainsChanged, 0, 1);
        ProcessEverything(instance, 2);

        AllocationCounter counter;
        ProcessEverything(instance, 200);
        EXPECT_EQ(counter.Count(), 0) << product;
    }
}

}  // namespace
