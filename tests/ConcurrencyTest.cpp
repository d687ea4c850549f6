// One instance worked from three threads at once, as hosts do: an audio thread that
// processes and feeds MIDI (notes, and a control change the panel follows), an editor thread
// that moves settings, transmits and takes the followed values into its rows, and a host
// thread that sets parameters and reads and restores state. Run under ThreadSanitizer too.
#include "FakeHost.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <gtest/gtest.h>
// Xlib's macros would rename what gtest declares: it comes after, and they go.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

// ---- effClose while a call of another thread is running ----

// The host of the close test: the one host callback the running call makes (the request for
// MIDI of a processing call, the product text asked for by effOpen) holds that call inside
// the module for a while and says when it is about to return.
struct SlowHost {
    static inline std::atomic<int> heldOpcode{-1};
    static inline std::atomic<bool> inside{false};
    static inline std::atomic<bool> returning{false};

    static VstIntPtr Callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
        if (opcode == audioMasterVersion) return 2400;
        if (opcode != heldOpcode) return 0;
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (opcode == audioMasterGetProductString) std::strcpy(static_cast<char*>(ptr), "Slow");
        returning = true;
        return 1;
    }
};

class CloseRaceTest : public ::testing::TestWithParam<int> {};

// The close waits until the running call has left the instance, then deletes it: without the
// lock it freed memory still in use (AddressSanitizer: heap-use-after-free).
TEST_P(CloseRaceTest, CloseWaitsForTheCallRunningOnAnotherThread) {
    SlowHost::heldOpcode = GetParam();
    SlowHost::inside = false;
    SlowHost::returning = false;
    AEffect* effect = CreateMorvaneEffect(&SlowHost::Callback);
    ASSERT_NE(effect, nullptr);
    std::thread running([&] {
        if (GetParam() == audioMasterWantMidi) {
            std::vector<float> left(4096, 0.5f), right(4096, -0.5f);
            float* channels[] = {left.data(), right.data()};
            effect->processReplacing(effect, channels, channels, 4096);
        } else {
            effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        }
    });
    while (!SlowHost::inside) std::this_thread::yield();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(SlowHost::returning) << "effClose returned while the other call was running";
    running.join();
    SlowHost::heldOpcode = -1;
}

INSTANTIATE_TEST_SUITE_P(Concurrency, CloseRaceTest,
                         ::testing::Values(int(audioMasterWantMidi), int(audioMasterGetProductString)),
                         [](const auto& info) {
                             return info.param == audioMasterWantMidi ? std::string("Processing")
                                                                      : std::string("Dispatcher");
                         });

// ---- The audio thread never waits for the lock ----

// Another thread holds the instance lock (as the editor's does for a moment): the audio
// thread's calls still return at once, with the audio and the incoming MIDI passed through
// unchanged and in order; following the control change waits for the first processing call
// after the lock is free. Before, both calls waited until the other thread let go.
TEST(Concurrency, AudioThreadPassesEverythingThroughWhileTheLockIsHeld) {
    Instance instance;
    instance.Dispatch(effOpen);
    const double before = instance.Controller().Parameter(kVelocityAmount).value;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};
    std::thread holder([&] {
        LockGuard guard(instance.Controller().Lock());
        held = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!release && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        released = true;
    });
    while (!held) std::this_thread::yield();

    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    note.deltaFrames = 3;
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstMidiEvent knob = note;
    knob.deltaFrames = 9;
    knob.midiData[0] = char(0xB0);
    knob.midiData[1] = 50;
    knob.midiData[2] = kKnobValue;
    VstEvents list{2, 0, {reinterpret_cast<VstEvent*>(&note), reinterpret_cast<VstEvent*>(&knob)}};
    instance.Dispatch(effProcessEvents, 0, 0, &list);
    float left[64], right[64];
    for (int n = 0; n < 64; ++n) left[n] = float(n) * 0.01f, right[n] = -float(n) * 0.02f;
    float outLeft[64] = {}, outRight[64] = {};
    float* inputs[] = {left, right};
    float* outputs[] = {outLeft, outRight};
    instance.effect->processReplacing(instance.effect, inputs, outputs, 64);
    const bool answeredWhileHeld = !released;
    const double whileHeld = instance.Controller().Parameter(kVelocityAmount).value;
    release = true;
    holder.join();

    EXPECT_TRUE(answeredWhileHeld) << "the audio thread waited for the lock";
    EXPECT_EQ(instance.host.midiOut,
              (std::vector<std::vector<unsigned char>>{Bytes(0x90, 60, 100), Bytes(0xB0, 50, kKnobValue)}));
    EXPECT_EQ(instance.host.midiOffsets, (std::vector<int>{3, 9}));
    EXPECT_EQ(std::memcmp(outLeft, left, sizeof left), 0);
    EXPECT_EQ(std::memcmp(outRight, right, sizeof right), 0);
    EXPECT_EQ(whileHeld, before) << "followed while another thread held the lock";
    instance.effect->processReplacing(instance.effect, inputs, outputs, 64);
    EXPECT_EQ(instance.Controller().Parameter(kVelocityAmount).value, kKnobValue);
    EXPECT_TRUE(instance.host.midiOut.size() == 2u) << "following sends nothing";
}

// A hostile host changes the block size and switches the instance off and on while its audio
// thread processes: processing never works on buffers made for another block size (under the
// sanitizers a mismatch shows as an overflow, under ThreadSanitizer as a race), and the audio
// is passed through exactly whoever holds the lock.
TEST(Concurrency, BlockSizeChangesWhileProcessingLeaveTheAudioExact) {
    Instance instance;
    instance.Dispatch(effOpen);
    instance.Dispatch(effSetBlockSize, 0, 64);
    instance.Dispatch(effMainsChanged, 0, 1);
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int round = 0; !done; ++round) {
            instance.Dispatch(effMainsChanged, 0, 0);
            instance.Dispatch(effSetBlockSize, 0, round % 2 ? 16 : 2048);
            instance.Dispatch(effMainsChanged, 0, 1);
        }
    });
    constexpr int kFrames = 1500;
    std::vector<double> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    for (int n = 0; n < kFrames; ++n) left[std::size_t(n)] = n * 0.5, right[std::size_t(n)] = -n * 0.25;
    double* inputs[] = {left.data(), right.data()};
    double* outputs[] = {outLeft.data(), outRight.data()};
    bool exact = true;
    for (int call = 0; call < 2000 && exact; ++call) {
        const int frames = 1 + call % kFrames;
        std::fill(outLeft.begin(), outLeft.end(), 7.0);
        instance.effect->processDoubleReplacing(instance.effect, inputs, outputs, frames);
        exact = std::equal(left.begin(), left.begin() + frames, outLeft.begin()) &&
                std::equal(right.begin(), right.begin() + frames, outRight.begin());
    }
    done = true;
    host.join();
    EXPECT_TRUE(exact);
}

// ---- The editor painting while the audio thread follows the instrument ----

// The audio thread processes 128-frame blocks and feeds the instrument's knob (controller 50,
// followed into "VCA - Velocity Amount") with a new value every block, while `editorWork`
// runs the editor for `kRunTime`. Once `lastTick` has run on the editor's thread (or ended
// it), the editor shows the last value followed.
void FollowWhileTheEditorPaints(Instance& instance, const std::function<void()>& editorWork,
                                const std::function<void()>& lastTick) {
    std::atomic<bool> stop{false};
    std::atomic<int> lastSent{0};
    std::thread audio([&] {
        float left[128] = {}, right[128] = {};
        float* channels[] = {left, right};
        VstMidiEvent knob{};
        knob.type = kVstMidiType;
        knob.byteSize = sizeof knob;
        knob.midiData[0] = char(0xB0);
        knob.midiData[1] = 50;
        VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&knob), nullptr}};
        for (int value = 1; !stop; value = value % 127 + 1) {
            knob.midiData[2] = char(value);
            instance.Dispatch(effProcessEvents, 0, 0, &list);
            instance.effect->processReplacing(instance.effect, channels, channels, 128);
            lastSent = value;
        }
        // What a busy lock kept waiting is followed at the next processing call.
        instance.effect->processReplacing(instance.effect, channels, channels, 128);
    });
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end) editorWork();
    stop = true;
    audio.join();
    lastTick();
    IGraphics& graphics = instance.Controller().Graphics();
    EXPECT_EQ(instance.Controller().Parameter(kVelocityAmount).value, lastSent.load());
    EXPECT_EQ(graphics.ShownValue(kVelocityAmount), lastSent.load());
}

// As the Windows editor's timer does: ticks that take the followed values and repaint the
// whole editor, on the editor's thread, with settings moved and transmitted meanwhile. The
// rows draw values the editor holds itself; ThreadSanitizer reported the slider's paint
// reading what the audio thread's following wrote.
TEST(Concurrency, ScriptedEditorTicksAndPaintsWhileTheAudioThreadFollows) {
    Instance instance;
    instance.Dispatch(effOpen);
    IGraphics& graphics = instance.Controller().Graphics();
    auto owned = std::make_unique<platform::ScriptedWindowServices>(graphics);
    platform::ScriptedWindowServices& window = *owned;
    graphics.UseWindowServices(std::move(owned));
    int parent = 0;
    ASSERT_EQ(instance.Dispatch(effEditOpen, 0, 0, &parent), 1);
    const IBounds whole{0, 0, graphics.Width(), graphics.Height()};
    int round = 0;
    FollowWhileTheEditorPaints(instance, [&] {
        window.Tick();
        window.Invalidate(whole);
        window.UpdateNow();
        instance.EditorChange(kFrequency, Position(round % 126 + 1));
        if (++round % 100 == 0) instance.Controller().TransmitControllerState(false);
    }, [&] { window.Tick(); });
    instance.Dispatch(effEditClose);
}

// The X11 editor on its own thread, on the display in $DISPLAY (skipped without one): its
// redraw ticks repaint the rows that the followed values move.
TEST(Concurrency, X11EditorThreadPaintsWhileTheAudioThreadFollows) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display";
    const Window frame =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 362, 0, 0, 0);
    XMapWindow(display, frame);
    XSync(display, 0);
    {
        Instance instance;
        instance.Dispatch(effOpen);
        ASSERT_EQ(instance.Dispatch(effEditOpen, 0, 0,
                                    reinterpret_cast<void*>(std::uintptr_t(frame))),
                  1);
        FollowWhileTheEditorPaints(
            instance, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
            // Two redraw periods for the editor's thread to take the last value, then it ends.
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                instance.Dispatch(effEditClose);
            });
    }
    XDestroyWindow(display, frame);
    XCloseDisplay(display);
}

TEST(Concurrency, TwoInstancesWorkedAtOnceStayApart) {
    Instance first;
    Instance second;
    std::thread other([&] { Exercise(second); });
    Exercise(first);
    other.join();
}

}  // namespace
