// The audio thread must never allocate: counts every allocation made on the test's thread
// while it processes audio and MIDI in steady state.
#include "FakeHost.h"
#include "lib/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace vst;

namespace {

// What the host does in its own callbacks is not the plugin's allocation.
bool OutsideHostCallbacks() { return FakeHost::callbackDepth == 0; }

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

        AllocationCounter counter(&OutsideHostCallbacks);
        ProcessEverything(instance, 200);
        EXPECT_EQ(counter.Count(), 0) << product;
    }
}

}  // namespace
