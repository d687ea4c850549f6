/*
 * Drives a VST2 effect through the Instance from FakeHost.h and checks that audio passes through
 * unchanged in every entry point (double replacing, single replacing and single accumulating),
 * including in-place, crossed and overlapping buffers, zero or negative frame counts, runs longer
 * than the block size, and inputs that are unconnected or null. StereoBuffers supplies a known
 * ramp on two inputs and fills the outputs with a marker, so a frame left unwritten shows up as
 * the marker. The last tests send VST MIDI events in and check what the effect hands back to the
 * host, and what happens when the host refuses a message.
 */
#include "FakeHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace vst;

namespace {

// Two channels of a known signal, and two output channels filled with a marker.
template <typename Sample>
struct StereoBuffers {
    // The vectors are declared before the pointer arrays, so data() is valid when the arrays are
    // filled; resizing a vector later would leave inputs or outputs pointing at freed memory.
    std::vector<Sample> left, right, out1, out2;
    Sample* inputs[2];
    Sample* outputs[2];

    // The default marker -99 lies outside both ramps, so an output frame the effect never wrote
    // cannot match any input.
    explicit StereoBuffers(int frames, Sample marker = Sample(-99))
        : left(std::size_t(frames)), right(std::size_t(frames)),
          out1(std::size_t(frames), marker), out2(std::size_t(frames), marker),
          inputs{left.data(), right.data()}, outputs{out1.data(), out2.data()} {
        for (int n = 0; n < frames; ++n) {
            // Left rises from -0.3 and right falls from 0.5; at n = 1000 they are 0.7 and -0.2.
            // The two channels differ at every frame, so a swapped channel fails the comparison.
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
    // A single process call makes one call to the host's want-MIDI query.
    EXPECT_EQ(instance.host.wantMidiCalls, 1);
}

TEST(Processing, SinglePrecisionReplacesOrAccumulates) {
    Instance instance;
    StereoBuffers<float> replaced(512);
    instance.effect->processReplacing(instance.effect, replaced.inputs, replaced.outputs, 512);
    EXPECT_EQ(replaced.out1, replaced.left);
    EXPECT_EQ(replaced.out2, replaced.right);

    // With 1.0 as the marker, accumulating must leave each output frame at 1 plus its input frame,
    // instead of replacing it.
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

// A frame count of 0 and a negative one of -7 both leave the marker in place, yet each call still
// asks for MIDI, which makes two calls.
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
    // With a block size of 100, the counts cover exactly one block, one frame over, ten blocks,
    // and 40 blocks with a remainder of 99.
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

// ---- Unconnected and missing inputs read silence; every frame asked for is written ----

template <typename Sample>
bool AllZero(const std::vector<Sample>& samples) {
    for (Sample sample : samples) {
        if (sample != Sample(0)) return false;
    }
    return true;
}

// The first speaker pointer, passed in the value argument, is the one-channel input; the stereo
// arrangement is the output. The dispatcher must accept the switch with 1.
void SwitchToOneInput(Instance& instance) {
    VstSpeakerArrangement mono{};
    mono.numChannels = 1;
    VstSpeakerArrangement stereo{};
    stereo.numChannels = 2;
    ASSERT_EQ(instance.Dispatch(effSetSpeakerArrangement, 0, VstIntPtr(&mono), &stereo), 1);
}

// A host switched a stereo instance to one input after it had processed: output 2 is silent in
// every precision, not the last block again.
TEST(Processing, AnUnconnectedInputReadsSilenceInEveryPrecision) {
    Instance instance;
    instance.Dispatch(effSetBlockSize, 0, 256);
    // A full stereo block is processed first, so any data kept from that block would show up as
    // non-zero on output 2 afterwards.
    StereoBuffers<float> earlier(256);
    instance.effect->processReplacing(instance.effect, earlier.inputs, earlier.outputs, 256);
    SwitchToOneInput(instance);

    StereoBuffers<float> floats(256);
    // The host now passes just one input pointer; the effect must not read a second one.
    float* oneInput[] = {floats.left.data()};
    instance.effect->processReplacing(instance.effect, oneInput, floats.outputs, 256);
    EXPECT_EQ(floats.out1, floats.left);
    EXPECT_TRUE(AllZero(floats.out2)) << "output 2 sample 0: " << floats.out2[0];

    StereoBuffers<float> accumulated(256, 0.25f);
    oneInput[0] = accumulated.left.data();
    instance.effect->process(instance.effect, oneInput, accumulated.outputs, 256);
    // Accumulating silence onto the 0.25 marker leaves it exactly at 0.25.
    EXPECT_EQ(accumulated.out2, std::vector<float>(256, 0.25f));

    StereoBuffers<double> doubles(256);
    double* oneDoubleInput[] = {doubles.left.data()};
    instance.effect->processDoubleReplacing(instance.effect, oneDoubleInput, doubles.outputs, 256);
    EXPECT_EQ(doubles.out1, doubles.left);
    EXPECT_TRUE(AllZero(doubles.out2)) << "output 2 sample 0: " << doubles.out2[0];
}

TEST(Processing, AMissingInputBufferReadsSilence) {
    Instance instance;
    // Both precisions are run once with real inputs first, so stale samples would show up in place
    // of silence.
    StereoBuffers<float> earlier(128);
    instance.effect->processReplacing(instance.effect, earlier.inputs, earlier.outputs, 128);
    StereoBuffers<double> earlierDoubles(128);
    instance.effect->processDoubleReplacing(instance.effect, earlierDoubles.inputs,
                                            earlierDoubles.outputs, 128);

    StereoBuffers<float> floats(128);
    floats.inputs[1] = nullptr;
    instance.effect->processReplacing(instance.effect, floats.inputs, floats.outputs, 128);
    EXPECT_EQ(floats.out1, floats.left);
    EXPECT_TRUE(AllZero(floats.out2));
    // With the whole input array null, output 1 reads silence as well.
    instance.effect->processReplacing(instance.effect, nullptr, floats.outputs, 128);
    EXPECT_TRUE(AllZero(floats.out1));

    StereoBuffers<double> doubles(128);
    doubles.inputs[0] = nullptr;
    instance.effect->processDoubleReplacing(instance.effect, doubles.inputs, doubles.outputs, 128);
    EXPECT_TRUE(AllZero(doubles.out1));
    EXPECT_EQ(doubles.out2, doubles.right);
}

TEST(Processing, ABlockSizeOfZeroStillWritesEveryFrame) {
    Instance instance;
    // A block size of 0 must not stop the effect from writing all frames; the counts go from a
    // single frame to 4099.
    instance.Dispatch(effSetBlockSize, 0, 0);
    for (int frames : {1, 300, 4099}) {
        StereoBuffers<float> floats(frames);
        instance.effect->processReplacing(instance.effect, floats.inputs, floats.outputs, frames);
        EXPECT_EQ(floats.out1, floats.left) << frames;
        EXPECT_EQ(floats.out2, floats.right) << frames;
        StereoBuffers<float> accumulated(frames, 1.0f);
        instance.effect->process(instance.effect, accumulated.inputs, accumulated.outputs, frames);
        // For accumulation only the last frame is checked, the one most likely to be missed when a
        // run is cut into pieces.
        EXPECT_EQ(accumulated.out2[std::size_t(frames - 1)], 1.0f + accumulated.right.back()) << frames;
        StereoBuffers<double> doubles(frames);
        instance.effect->processDoubleReplacing(instance.effect, doubles.inputs, doubles.outputs,
                                                frames);
        EXPECT_EQ(doubles.out1, doubles.left) << frames;
        EXPECT_EQ(doubles.out2, doubles.right) << frames;
    }
}

// ---- Single precision is copied as it is ----

// Every float that is a number comes out with the same bits: zeros of both signs, the
// smallest subnormals, the largest values, infinities.
TEST(Processing, SinglePrecisionComesOutBitForBit) {
    Instance instance;
    StereoBuffers<float> buffers(4096);
    const std::uint32_t special[] = {0u,          0x80000000u, 1u,          0x80000001u,
                                     0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u, 0xFF800000u};
    // A fixed seed and a linear congruential step give the same 4088 patterns on every run, after
    // the eight special ones.
    std::uint32_t bits = 0x12345678;
    for (std::size_t n = 0; n < 4096; ++n) {
        bits = bits * 1664525u + 1013904223u;
        std::uint32_t pattern = n < 8 ? special[n] : bits;
        // A pattern with every exponent bit set and a non-zero mantissa is a NaN; flipping bit 30
        // clears one exponent bit, so every sample is a number.
        if ((pattern & 0x7F800000u) == 0x7F800000u && (pattern & 0x007FFFFFu) != 0) pattern ^= 0x40000000u;
        std::memcpy(&buffers.left[n], &pattern, 4);
        buffers.right[n] = buffers.left[n];
    }
    instance.effect->processReplacing(instance.effect, buffers.inputs, buffers.outputs, 4096);
    // The comparison is on raw bytes, 4096 × 4, because == would treat -0 and +0 as equal and
    // would miss a changed sign of zero.
    EXPECT_EQ(std::memcmp(buffers.out1.data(), buffers.left.data(), 4096 * 4), 0);
    EXPECT_EQ(std::memcmp(buffers.out2.data(), buffers.right.data(), 4096 * 4), 0);
}

// A host that hands over output 1 in input 2's memory and output 2 in input 1's gets the
// inputs as they were before the call, crossed over: as before the direct copy.
TEST(Processing, CrossedBuffersGiveTheInputsAsTheyWere) {
    Instance instance;
    StereoBuffers<float> buffers(512);
    const auto left = buffers.left;
    const auto right = buffers.right;
    float* crossed[] = {buffers.right.data(), buffers.left.data()};
    // Output 1 is the right channel's memory and output 2 the left's, so each write lands on the
    // input the other output still needs to read.
    instance.effect->processReplacing(instance.effect, buffers.inputs, crossed, 512);
    EXPECT_EQ(buffers.right, left);
    EXPECT_EQ(buffers.left, right);

    // Output 1 one frame after input 1 in the same memory.
    std::vector<float> shared(513);
    for (std::size_t n = 0; n < shared.size(); ++n) shared[n] = float(n);
    float* in[] = {shared.data(), buffers.right.data()};
    // Output 1 starts one float after input 1 in the same array, so writing frame n overwrites
    // input frame n+1. Each shared[n] must end as n-1, its value before the call.
    float* out[] = {shared.data() + 1, buffers.out2.data()};
    instance.effect->processReplacing(instance.effect, in, out, 512);
    for (std::size_t n = 1; n < shared.size(); ++n) ASSERT_EQ(shared[n], float(n - 1)) << n;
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

    // A local struct with the VstEvents layout but room for four pointers, so the list can hold a
    // sysex event, a null entry, an unknown type and a note.
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {reinterpret_cast<VstEvent*>(&sysex), nullptr, &unknown,
                  reinterpret_cast<VstEvent*>(&note)}};
    // Out of the four entries only the note reaches the host, with its byte values and its offset
    // of 17 frames unchanged.
    EXPECT_EQ(instance.Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(instance.host.midiOut, (std::vector<std::vector<unsigned char>>{Bytes(0x90, 0x3C, 0x64)}));
    EXPECT_EQ(instance.host.midiOffsets, (std::vector<int>{17}));

    // A negative count is still accepted with 1, and sends nothing more.
    list.numEvents = -3;
    EXPECT_EQ(instance.Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(instance.host.midiOut.size(), 1u);
}

TEST(MidiOut, AMessageTheHostRefusesIsLost) {
    Instance instance;
    // With processEventsAnswer at 0 the fake host refuses events, and SendMidiMessage passes that
    // on as false; setting it back to 1 lets the next message through.
    instance.host.processEventsAnswer = 0;
    instance.EditorChange(12, 0.5);
    // The call goes through an IEffectBase pointer, so the controller's SendMidiMessage is reached
    // through that interface.
    IEffectBase* base = &instance.Controller();
    EXPECT_FALSE(base->SendMidiMessage(IMidiMessage{0, 0xB0, 48, 1}));
    instance.host.processEventsAnswer = 1;
    EXPECT_TRUE(base->SendMidiMessage(IMidiMessage{0, 0xB0, 48, 2}));
    EXPECT_EQ(instance.host.midiOut.size(), 3u);
}

}  // namespace
