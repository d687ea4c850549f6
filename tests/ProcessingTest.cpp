#include "FakeHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vst;

namespace {

// Two channels of a known signal, and two output channels filled with a marker.
template <typename Sample>
struct StereoBuffers {
    std::vector<Sample> left, right, out1, out2;
    Sample* inputs[2];
    Sample* outputs[2];

    explicit StereoBuffers(int frames, Sample marker = Sample(-99))
        : left(std::size_t(frames)), right(std::size_t(frames)),
          out1(std::size_t(frames), marker), out2(std::size_t(frames), marker),
          inputs{left.data(), right.data()}, outputs{out1.data(), out2.data()} {
        for (int n = 0; n < frames; ++n) {
            left[std::size_t(n)] = Sample(0.001) * Sample(n) - Sample(0.3);
            right[std::size_t(n)] = Sample(0.5) - Sample(0.0007) * Sample(n);
        }
    }
};

TEST(Processing, DoublePrecisionPassesAudioThroughUnchanged) {
    Instance instance;
    StereoBuffers<double> buffers(1024);
    instance.effect->processDoubleReplacing(instance.effect, buffers.inputs, buffers.outputs, 1024);
    EXPECT_EQ(buffers.out1, buffers.left);
    EXPECT_EQ(buffers.out2, buffers.right);
    EXPECT_EQ(instance.host.wantMidiCalls, 1);
}

TEST(Processing, SinglePrecisionReplacesOrAccumulates) {
    Instance instance;
    StereoBuffers<float> replaced(512);
    instance.effect->processReplacing(instance.effect, replaced.inputs, replaced.outputs, 512);
    EXPECT_EQ(replaced.out1, replaced.left);
    EXPECT_EQ(replaced.out2, replaced.right);

    StereoBuffers<float> accumulated(512, 1.0f);
    instance.effect->process(instance.effect, accumulated.inputs, accumulated.outputs, 512);
    for (std::size_t n = 0; n < 512; ++n) {
        EXPECT_EQ(accumulated.out1[n], 1.0f + accumulated.left[n]);
        EXPECT_EQ(accumulated.out2[n], 1.0f + accumulated.right[n]);
    }
}

TEST(Processing, SameMemoryForInputAndOutputIsLeftAsItWas) {
    Instance instance;
    StereoBuffers<double> doubles(256);
    const auto left = doubles.left;
    instance.effect->processDoubleReplacing(instance.effect, doubles.inputs, doubles.inputs, 256);
    EXPECT_EQ(doubles.left, left);

    StereoBuffers<float> floats(256);
    const auto right = floats.right;
    instance.effect->processReplacing(instance.effect, floats.inputs, floats.inputs, 256);
    EXPECT_EQ(floats.right, right);
}

TEST(Processing, ZeroFramesTouchNothingButStillAskForMidi) {
    Instance instance;
    StereoBuffers<float> buffers(4);
    instance.effect->processReplacing(instance.effect, buffers.inputs, buffers.outputs, 0);
    instance.effect->processReplacing(instance.effect, buffers.inputs, buffers.outputs, -7);
    EXPECT_EQ(buffers.out1[0], -99.0f);
    EXPECT_EQ(instance.host.wantMidiCalls, 2);
}

TEST(Processing, MoreFramesThanTheBlockSizeAreProcessedInPieces) {
    Instance instance;
    instance.Dispatch(effSetBlockSize, 0, 100);
    for (int frames : {100, 101, 1000, 4099}) {
        StereoBuffers<float> floats(frames);
        instance.effect->processReplacing(instance.effect, floats.inputs, floats.outputs, frames);
        EXPECT_EQ(floats.out2, floats.right) << frames;
        StereoBuffers<double> doubles(frames);
        instance.effect->processDoubleReplacing(instance.effect, doubles.inputs, doubles.outputs,
                                                frames);
        EXPECT_EQ(doubles.out1, doubles.left) << frames;
    }
}

TEST(MidiThrough, IncomingNotesGoStraightBackOut) {
    Instance instance;
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    note.deltaFrames = 17;
    note.midiData[0] = char(0x90);
    note.midiData[1] = 0x3C;
    note.midiData[2] = 0x64;
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;
    sysex.dumpBytes = 1 << 30;  // never read
    VstEvent unknown{};
    unknown.type = 42;

    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {reinterpret_cast<VstEvent*>(&sysex), nullptr, &unknown,
                  reinterpret_cast<VstEvent*>(&note)}};
    EXPECT_EQ(instance.Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(instance.host.midiOut, (std::vector<std::vector<unsigned char>>{Bytes(0x90, 0x3C, 0x64)}));
    EXPECT_EQ(instance.host.midiOffsets, (std::vector<int>{17}));

    list.numEvents = -3;
    EXPECT_EQ(instance.Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(instance.host.midiOut.size(), 1u);
}

TEST(MidiOut, AMessageTheHostRefusesIsLost) {
    Instance instance;
    instance.host.processEventsAnswer = 0;
    instance.EditorChange(12, 0.5);
    IEffectBase* base = &instance.Controller();
    EXPECT_FALSE(base->SendMidiMessage(IMidiMessage{0, 0xB0, 48, 1}));
    instance.host.processEventsAnswer = 1;
    EXPECT_TRUE(base->SendMidiMessage(IMidiMessage{0, 0xB0, 48, 2}));
    EXPECT_EQ(instance.host.midiOut.size(), 3u);
}

}  // namespace
