// A host that calls everything with every kind of argument must get answers, not crashes,
// and the calls that only ask must leave the instance as it was.
#include "FakeHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

using namespace vst;

namespace {

// The settings and the whole state a host can see.
struct Snapshot {
    // Every parameter's value, in index order.
    std::vector<double> values;
    std::vector<std::uint8_t> chunk;
    AEffect record;

    explicit Snapshot(Instance& instance) {
        for (int i = 0; i < instance.Controller().ParameterCount(); ++i) {
            values.push_back(instance.Controller().Parameter(i).value);
        }
        void* data = nullptr;
        // With index 1, effGetChunk hands back a pointer and a size. The bytes are copied out at
        // once, since the pointer belongs to the instance and a later call may reuse it.
        const VstIntPtr size = instance.Dispatch(effGetChunk, 1, 0, &data);
        chunk.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        // The AEffect record is compared byte for byte, so any field a call rewrites shows up as a
        // difference.
        std::memcpy(&record, instance.effect, sizeof record);
    }
    bool operator==(const Snapshot& other) const {
        return values == other.values && chunk == other.chunk &&
               std::memcmp(&record, &other.record, sizeof record) == 0;
    }
};

// Opcodes whose work is to change the instance, and those whose value is an address or a
// byte count: the interface makes the host vouch for those, so only sound ones are passed.
const std::set<VstInt32> kChangingOpcodes = {effOpen,          effSetProgram,    effSetSampleRate,
                                             effSetBlockSize,  effMainsChanged,  effSetChunk,
                                             effString2Parameter, effSetSpeakerArrangement,
                                             effProcessEvents, effEditOpen,      effEditClose};
// For these two opcodes the value is itself an address. The loop therefore swaps the test value
// for the buffer's address, or for 0 when no pointer is passed.
const std::set<VstInt32> kAddressInValue = {effSetSpeakerArrangement, effGetSpeakerArrangement};

TEST(HostileHost, EveryOpcodeWithEveryKindOfArgumentIsAnsweredSafely) {
    Instance instance;
    instance.Dispatch(effOpen);
    alignas(16) std::uint8_t buffer[4096];
    int calls = 0;
    // Covers every opcode from -1 to 128, which runs past the last defined one. effClose is
    // skipped because it would end the instance the loop keeps using.
    for (VstInt32 opcode = -1; opcode <= 128; ++opcode) {
        if (opcode == effClose) continue;
        // 23 is the last parameter index and 24 the first one past it; -1 and 1000 lie further
        // out.
        for (VstInt32 index : {-1, 0, 23, 24, 1000}) {
            // 1 << 40 does not fit in 32 bits, so any code that narrows the value sees something
            // different.
            for (VstIntPtr value : {VstIntPtr(0), VstIntPtr(-1), VstIntPtr(1) << 40}) {
                for (bool withPointer : {false, true}) {
                    // The buffer is zeroed before each call, so nothing one call writes becomes
                    // the next call's input.
                    std::memset(buffer, 0, sizeof buffer);
                    void* ptr = withPointer ? buffer : nullptr;
                    VstIntPtr sentValue = value;
                    if (kAddressInValue.count(opcode)) sentValue = withPointer ? VstIntPtr(buffer) : 0;
                    // A chunk pointer has to come with the size of the memory behind it.
                    // effSetChunk therefore gets the buffer's 4096 bytes instead of the test
                    // value.
                    if (opcode == effSetChunk && withPointer) sentValue = sizeof buffer;
                    const Snapshot before(instance);
                    instance.Dispatch(opcode, index, sentValue, ptr, 0.5f);
                    ++calls;
                    // Only opcodes outside the changing set must leave the snapshot equal. The
                    // changing ones are only required to return.
                    if (!kChangingOpcodes.count(opcode)) {
                        EXPECT_TRUE(Snapshot(instance) == before)
                            << "opcode " << opcode << " index " << index << " value " << value;
                    }
                }
            }
        }
    }
    // 129 opcodes × 5 indices × 3 values × 2 pointer cases gives 3870 calls, which are recorded in
    // the test report.
    RecordProperty("dispatcher_calls", calls);
    for (int i = 0; i < instance.Controller().ParameterCount(); ++i) {
        const IParameter& parameter = instance.Controller().Parameter(i);
        EXPECT_TRUE(std::isfinite(parameter.value)) << i;
    }
    // Still a working instance.
    instance.host.midiOut.clear();
    // Moving parameter 12 from 0 to 1 must still send CC 48 at 127 on channel 1, which shows the
    // instance still works after the whole loop.
    instance.EditorChange(12, 0.0);
    instance.EditorChange(12, 1.0);
    EXPECT_EQ(instance.host.midiOut.back(), Bytes(0xB0, 48, 127));
}

TEST(HostileHost, ParameterCallbacksIgnoreIndicesAndValuesOutsideTheContract) {
    Instance instance;
    AEffect* effect = instance.effect;
    const Snapshot before(instance);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Out-of-range indices, down to the most negative VstInt32, must read back as 0 whatever value
    // was set on them.
    for (VstInt32 index : {-1, 24, 1000, std::numeric_limits<VstInt32>::min()}) {
        for (float value : {0.5f, nan, infinity, -infinity}) effect->setParameter(effect, index, value);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f);
    }
    // Non-finite values on a real parameter must leave the values, the chunk and the record
    // unchanged.
    for (float value : {nan, infinity, -infinity}) effect->setParameter(effect, 12, value);
    EXPECT_TRUE(Snapshot(instance) == before);
}

TEST(HostileHost, AbsurdChunkSizesAreRefused) {
    Instance instance;
    std::uint8_t byte = 0;
    const Snapshot before(instance);
    // A size of 2^40 and a size of -1 are both refused with 0, while only one byte lies behind the
    // pointer. The size therefore has to be rejected before any read.
    EXPECT_EQ(instance.Dispatch(effSetChunk, 1, VstIntPtr(1) << 40, &byte), 0);
    EXPECT_EQ(instance.Dispatch(effSetChunk, 0, -1, &byte), 0);
    EXPECT_TRUE(Snapshot(instance) == before);
}

TEST(HostileHost, ProcessingSurvivesMissingBuffers) {
    Instance instance;
    float left[64] = {}, right[64] = {};
    float* channels[] = {left, right};
    float* missing[] = {nullptr, nullptr};
    double* missingDoubles[] = {nullptr, nullptr};
    // Null channel arrays, null channel pointers, and the double-precision path with both; each
    // call has to return without touching the missing memory.
    instance.effect->processReplacing(instance.effect, nullptr, nullptr, 64);
    instance.effect->processReplacing(instance.effect, missing, channels, 64);
    instance.effect->process(instance.effect, channels, missing, 64);
    instance.effect->processDoubleReplacing(instance.effect, missingDoubles, missingDoubles, 64);
    instance.effect->processDoubleReplacing(instance.effect, nullptr, nullptr, 64);
    // Block sizes of 0, -5 and 2^40 are set in turn, and processing 64 frames must still work
    // after each.
    instance.Dispatch(effSetBlockSize, 0, 0);
    instance.effect->processReplacing(instance.effect, channels, channels, 64);
    instance.Dispatch(effSetBlockSize, 0, -5);
    instance.Dispatch(effSetBlockSize, 0, VstIntPtr(1) << 40);
    instance.effect->processReplacing(instance.effect, channels, channels, 64);
    // Seven processing calls are made above, and the host must have been asked about MIDI seven
    // times, including by the calls with missing buffers.
    EXPECT_EQ(instance.host.wantMidiCalls, 7);
}

}  // namespace
