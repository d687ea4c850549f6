// Hosts that keep events only while they process the plugin get the MIDI sent at other times
// at the start of the next processing call: in order, spaced a millisecond apart, spilling
// into later blocks, from a bounded queue that refuses what does not fit. Every other host
// still gets each message at once.
#include "FakeHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace vst;

namespace {

constexpr int kToggledParameter = 12;  // bound to controller 48: 0.0 sends 0, 1.0 sends 127

// What the host received, with the processing call it arrived in (-1: outside processing).
struct Received {
    std::vector<unsigned char> bytes;
    int offset;
    int call;
    bool operator==(const Received&) const = default;
};

// An instance in a host with the given product text, opened, at a sample rate, driven one
// processing call at a time.
class HostedInstance {
public:
    explicit HostedInstance(const std::string& product, float sampleRate = 48000.0f) {
        instance_.host.productText = product;
        instance_.host.vendorVersion = 80000;
        instance_.Dispatch(effOpen);
        instance_.Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        instance_.Dispatch(effSetBlockSize, 0, 1024);
    }

    enum class Callback { kReplacing, kAccumulating, kDouble };

    void Process(int frames, Callback callback = Callback::kReplacing) {
        const auto size = std::size_t(frames);
        std::vector<float> left(size), right(size);
        std::vector<double> leftDouble(size), rightDouble(size);
        float* floats[] = {left.data(), right.data()};
        double* doubles[] = {leftDouble.data(), rightDouble.data()};
        AEffect* effect = instance_.effect;
        inCall_ = calls_++;
        if (callback == Callback::kReplacing) {
            effect->processReplacing(effect, floats, floats, frames);
        } else if (callback == Callback::kAccumulating) {
            effect->process(effect, floats, floats, frames);
        } else {
            effect->processDoubleReplacing(effect, doubles, doubles, frames);
        }
        Collect();
        inCall_ = -1;
    }

    void EditorChange(int index, double normalized) {
        instance_.EditorChange(index, normalized);
        Collect();
    }

    // Feeds short messages through effProcessEvents, each with its offset.
    void Feed(const std::vector<IMidiMessage>& messages) {
        std::vector<VstMidiEvent> events(messages.size());
        std::vector<VstEvent*> pointers;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            events[i].type = kVstMidiType;
            events[i].byteSize = sizeof(VstMidiEvent);
            events[i].deltaFrames = messages[i].offset;
            events[i].midiData[0] = char(messages[i].status);
            events[i].midiData[1] = char(messages[i].data1);
            events[i].midiData[2] = char(messages[i].data2);
            pointers.push_back(reinterpret_cast<VstEvent*>(&events[i]));
        }
        std::vector<unsigned char> record(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(record.data());
        list->numEvents = VstInt32(pointers.size());
        std::copy(pointers.begin(), pointers.end(), list->events);
        instance_.Dispatch(effProcessEvents, 0, 0, list);
        Collect();
    }

    // Everything the module sent so far.
    const std::vector<Received>& Sent() const { return received_; }
    const IEffectVST& Plugin() { return instance_.Controller(); }

private:
    // The fake host records every event; this notes when each one came.
    void Collect() {
        const FakeHost& host = instance_.host;
        for (std::size_t i = received_.size(); i < host.midiOut.size(); ++i) {
            received_.push_back({host.midiOut[i], host.midiOffsets[i], inCall_});
        }
    }

    Instance instance_;
    std::vector<Received> received_;
    int calls_ = 0;
    int inCall_ = -1;
};

std::vector<std::vector<unsigned char>> BytesOf(const std::vector<Received>& received) {
    std::vector<std::vector<unsigned char>> bytes;
    for (const Received& message : received) bytes.push_back(message.bytes);
    return bytes;
}

// Toggling the parameter makes one control change per edit.
void ToggleInEditor(HostedInstance& host, int edits) {
    for (int i = 0; i < edits; ++i) host.EditorChange(kToggledParameter, i % 2 ? 0.0 : 1.0);
}

TEST(DeferredMidi, OnlyHostsThatTakeEventsWhileProcessingGetThemLater) {
    struct Case {
        const char* product;
        bool defers;
    };
    const Case cases[] = {
        {"Ardour", true},         {"Carla", true},    {"Carla-Rack", true},
        {"Audacity", true},       {"REAPER", false},  {"Bitwig Studio", false},
        {"Cubase VST", false},    {"", false},        {"qtractor", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        HostedInstance host(c.product);
        EXPECT_EQ(host.Plugin().DefersMidi(), c.defers);
        host.EditorChange(kToggledParameter, 1.0);
        host.Process(256);
        ASSERT_EQ(host.Sent().size(), 1u);
        EXPECT_EQ(host.Sent()[0].bytes, Bytes(0xB0, 48, 127));
        EXPECT_EQ(host.Sent()[0].offset, 0);
        EXPECT_EQ(host.Sent()[0].call, c.defers ? 0 : -1);
    }
}

TEST(DeferredMidi, BeforeTheHostIsIdentifiedMessagesGoOutAtOnce) {
    Instance instance;
    instance.host.productText = "Ardour";
    instance.EditorChange(kToggledParameter, 1.0);
    EXPECT_EQ(instance.host.midiOut.size(), 1u);
}

TEST(DeferredMidi, EveryProcessingCallbackSendsWhatWaits) {
    for (auto callback : {HostedInstance::Callback::kReplacing,
                          HostedInstance::Callback::kAccumulating,
                          HostedInstance::Callback::kDouble}) {
        HostedInstance host("Ardour");
        host.EditorChange(kToggledParameter, 1.0);
        EXPECT_TRUE(host.Sent().empty());
        host.Process(128, callback);
        ASSERT_EQ(host.Sent().size(), 1u);
        EXPECT_EQ(host.Sent()[0].call, 0);
    }
}

// A run of edits made between two blocks reaches the host in the order made, a millisecond
// apart by the current sample rate; what does not fit goes into the blocks after.
TEST(DeferredMidi, QueuedMessagesKeepOrderAndAMillisecondBetweenThemAcrossBlocks) {
    struct Case {
        float sampleRate;
        int framesPerMillisecond;
        int blockFrames;
    };
    const Case cases[] = {{44100.0f, 45, 512}, {48000.0f, 48, 512}, {48000.0f, 48, 100}};
    constexpr int kEdits = 19;
    HostedInstance reference("REAPER");
    ToggleInEditor(reference, kEdits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        SCOPED_TRACE(c.blockFrames);
        HostedInstance host("Ardour", c.sampleRate);
        ToggleInEditor(host, kEdits);
        EXPECT_TRUE(host.Sent().empty());
        for (int call = 0; host.Sent().size() < kEdits && call < kEdits; ++call) {
            host.Process(c.blockFrames);
        }
        ASSERT_EQ(BytesOf(host.Sent()), BytesOf(reference.Sent()));
        long previous = -c.framesPerMillisecond;
        for (const Received& message : host.Sent()) {
            ASSERT_GE(message.call, 0);
            EXPECT_LT(message.offset, c.blockFrames);
            const long position = long(message.call) * c.blockFrames + message.offset;
            EXPECT_EQ(position - previous, c.framesPerMillisecond) << message.call;
            previous = position;
        }
    }
}

TEST(DeferredMidi, MidiThroughKeepsItsOwnOffsetsInTheNextBlock) {
    const std::vector<IMidiMessage> fed = {
        {0, 0x90, 60, 100}, {17, 0xB3, 1, 5}, {17, 0xB3, 7, 90}, {300, 0x80, 60, 0},
        {1023, 0xB0, 64, 127},
    };
    HostedInstance host("Ardour");
    host.Feed(fed);
    EXPECT_TRUE(host.Sent().empty());
    host.Process(1024);
    ASSERT_EQ(host.Sent().size(), fed.size());
    for (std::size_t i = 0; i < fed.size(); ++i) {
        const IMidiMessage& in = fed[i];
        EXPECT_EQ(host.Sent()[i], (Received{Bytes(in.status, in.data1, in.data2), in.offset, 0}));
    }

    HostedInstance immediate("REAPER");
    immediate.Feed(fed);
    ASSERT_EQ(immediate.Sent().size(), fed.size());
    EXPECT_EQ(immediate.Sent()[1], (Received{Bytes(0xB3, 1, 5), 17, -1}));
    EXPECT_EQ(immediate.Sent()[4].offset, 1023);
}

// Offsets that would put a message before one queued ahead of it, or past the block, give
// way: order is kept and nothing is sent outside the block.
TEST(DeferredMidi, MidiThroughNeverOvertakesWhatWaitsAheadOfIt) {
    HostedInstance host("Ardour");
    ToggleInEditor(host, 3);  // at 0, 48 and 96
    host.Feed({{10, 0x90, 60, 100}, {200, 0x80, 60, 0}, {5000, 0xB0, 1, 1}});
    host.Process(512);
    std::vector<int> offsets;
    for (const Received& message : host.Sent()) offsets.push_back(message.offset);
    EXPECT_EQ(offsets, (std::vector<int>{0, 48, 96, 96, 200, 511}));
    EXPECT_EQ(host.Sent()[3].bytes, Bytes(0x90, 60, 100));
}

TEST(DeferredMidi, ABlockWithoutFramesKeepsEverythingForTheNext) {
    HostedInstance host("Ardour");
    ToggleInEditor(host, 2);
    host.Process(0);
    EXPECT_TRUE(host.Sent().empty());
    host.Process(64);
    ASSERT_EQ(host.Sent().size(), 2u);
    EXPECT_EQ(host.Sent()[1].offset, 48);
}

// A full queue overwrites nothing: the newest messages are refused and counted, the ones
// already held go out in order, and the queue takes messages again once it has room.
TEST(DeferredMidi, AFullQueueRefusesTheNewestAndCountsThem) {
    constexpr int kCapacity = DeferredMidiQueue::kCapacity;
    constexpr int kRefused = 5;
    std::vector<IMidiMessage> fed;
    for (int i = 0; i < kCapacity + kRefused; ++i) {
        fed.push_back({0, std::uint8_t(0x90 | (i & 15)), std::uint8_t((i >> 4) & 127), 1});
    }
    HostedInstance host("Ardour");
    host.Feed(fed);
    EXPECT_EQ(host.Plugin().DeferredMidi().Size(), kCapacity);
    EXPECT_EQ(host.Plugin().DeferredMidi().RefusedCount(), kRefused);

    host.Process(1024);
    ASSERT_EQ(host.Sent().size(), std::size_t(kCapacity));
    for (int i = 0; i < kCapacity; ++i) {
        const IMidiMessage& in = fed[std::size_t(i)];
        ASSERT_EQ(host.Sent()[std::size_t(i)].bytes, Bytes(in.status, in.data1, in.data2)) << i;
    }
    EXPECT_EQ(host.Plugin().DeferredMidi().Size(), 0);

    host.EditorChange(kToggledParameter, 1.0);
    host.Process(64);
    EXPECT_EQ(host.Sent().back().bytes, Bytes(0xB0, 48, 127));
    EXPECT_EQ(host.Plugin().DeferredMidi().RefusedCount(), kRefused);
}

}  // namespace

namespace {

// The editor's thread makes many more changes than the hand-over queue holds, faster than an
// audio thread that processes 256-frame blocks takes them: the editor waits for room, and
// every message reaches the host once, in the order made. (The queue the editor used to
// share with MIDI through refused what did not fit.)
std::vector<int> FrequencyValuesSent(const FakeHost& host) {
    std::vector<int> values;
    for (const auto& bytes : host.midiOut) {
        if (bytes[0] == 0xB0 && bytes[1] == 48) values.push_back(bytes[2]);
    }
    return values;
}

TEST(DeferredMidi, AnEditorFasterThanProcessingWaitsAndLosesNothing) {
    constexpr int kEdits = 1500;
    const auto edit = [](Instance& instance, int i) {
        instance.EditorChange(kToggledParameter, (i % 127) / 127.0);
    };
    Instance reference;  // a host that takes every message at once
    reference.Dispatch(effOpen);
    for (int i = 0; i < kEdits; ++i) edit(reference, i);
    // More than the audio thread's own queue holds.
    ASSERT_GT(FrequencyValuesSent(reference.host).size(), std::size_t(DeferredMidiQueue::kCapacity));

    Instance instance;
    instance.host.productText = "Ardour";
    instance.Dispatch(effOpen);
    instance.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    instance.Dispatch(effSetBlockSize, 0, 256);
    std::atomic<bool> editorDone{false};
    std::thread editor([&] {
        for (int i = 0; i < kEdits; ++i) edit(instance, i);
        editorDone = true;
    });
    float left[256] = {}, right[256] = {};
    float* channels[] = {left, right};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        instance.effect->processReplacing(instance.effect, channels, channels, 256);
        if (editorDone && instance.Controller().HandedOverMidi().Size() == 0 &&
            instance.Controller().DeferredMidi().Size() == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    editor.join();
    EXPECT_EQ(FrequencyValuesSent(instance.host), FrequencyValuesSent(reference.host));
    EXPECT_EQ(instance.Controller().DeferredMidi().RefusedCount(), 0);
    EXPECT_GE(MidiHandOverQueue::kCapacity, 72u) << "four whole transmissions";
}

}  // namespace
