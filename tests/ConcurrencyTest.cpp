// One instance worked from three threads at once, as hosts do: an audio thread that
// processes and feeds MIDI (notes, and a control change the panel follows), an editor thread
// that moves settings, transmits and takes the followed values into its rows, and a host
// thread that sets parameters and reads and restores state. Run under ThreadSanitizer too.
#include "FakeHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace vst;

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(1500);
constexpr int kFrequency = 12;  // moved only by the editor thread
constexpr int kKeyFollow = 13;  // set only by the host thread
constexpr int kVelocityAmount = 14;  // followed from the audio thread's control changes
constexpr int kKnobValue = 77;

struct Counts {
    long audio = 0;
    long editor = 0;
    long host = 0;
};

double Position(int value) { return (value - 1) / 126.0; }

// Runs the three threads on one instance and checks what reached its host.
Counts Exercise(Instance& instance) {
    std::atomic<bool> stop{false};
    Counts counts;
    std::vector<int> sentFrequencies;  // what the editor thread expects for its controller

    std::thread audio([&] {
        float left[128] = {}, right[128] = {};
        float* channels[] = {left, right};
        VstMidiEvent note{};
        note.type = kVstMidiType;
        note.byteSize = sizeof note;
        note.midiData[0] = char(0x90);
        note.midiData[1] = 60;
        note.midiData[2] = 100;
        VstMidiEvent knob = note;  // the instrument's knob, followed by the panel
        knob.midiData[0] = char(0xB0);
        knob.midiData[1] = 50;
        knob.midiData[2] = kKnobValue;
        VstEvents list{
            2, 0, {reinterpret_cast<VstEvent*>(&note), reinterpret_cast<VstEvent*>(&knob)}};
        while (!stop) {
            instance.Dispatch(effProcessEvents, 0, 0, &list);
            instance.effect->processReplacing(instance.effect, channels, channels, 128);
            ++counts.audio;
        }
    });
    std::thread editor([&] {
        int value = 1;
        while (!stop) {
            value = value % 126 + 1;
            instance.EditorChange(kFrequency, Position(value));
            sentFrequencies.push_back(value);
            instance.Controller().DeliverPostedValuesToEditor();
            if (++counts.editor % 200 == 0) {
                instance.Controller().TransmitControllerState(false);
                sentFrequencies.push_back(value);
            }
        }
    });
    std::thread host([&] {
        int value = 1;
        while (!stop) {
            value = value % 120 + 1;
            instance.effect->setParameter(instance.effect, kKeyFollow, float(Position(value)));
            instance.effect->getParameter(instance.effect, kFrequency);
            void* data = nullptr;
            const VstIntPtr size = instance.Dispatch(effGetChunk, 1, 0, &data);
            std::vector<std::uint8_t> chunk(static_cast<std::uint8_t*>(data),
                                            static_cast<std::uint8_t*>(data) + size);
            instance.Dispatch(effSetChunk, 1, VstIntPtr(chunk.size()), chunk.data());
            ++counts.host;
        }
    });
    std::this_thread::sleep_for(kRunTime);
    stop = true;
    audio.join();
    editor.join();
    host.join();

    std::vector<int> receivedFrequencies;
    long notes = 0;
    for (const auto& message : instance.host.midiOut) {
        if (message[0] == 0xB0 && message[1] == 48) receivedFrequencies.push_back(message[2]);
        if (message[0] == 0x90) ++notes;
    }
    EXPECT_EQ(receivedFrequencies, sentFrequencies);
    EXPECT_EQ(notes, counts.audio);
    EXPECT_EQ(instance.Controller().Parameter(kVelocityAmount).value, kKnobValue);
    return counts;
}

TEST(Concurrency, ThreeThreadsOnOneInstanceLoseAndDoubleNothing) {
    Instance instance;
    instance.Dispatch(effOpen);
    const Counts counts = Exercise(instance);
    EXPECT_GT(counts.audio, 0);
    EXPECT_GT(counts.editor, 0);
    EXPECT_GT(counts.host, 0);
    RecordProperty("audio_cycles", int(counts.audio));
    RecordProperty("editor_changes", int(counts.editor));
    RecordProperty("host_rounds", int(counts.host));
    std::printf("operations: audio %ld, editor %ld, host %ld\n", counts.audio, counts.editor,
                counts.host);
}

TEST(Concurrency, TwoInstancesWorkedAtOnceStayApart) {
    Instance first;
    Instance second;
    std::thread other([&] { Exercise(second); });
    Exercise(first);
    other.join();
}

}  // namespace
