// The CLAP plugin's instance without a host program: its processing allocates nothing, and
// its main menu's Load and "Transmit on project load" behave as the CLAP plugin's.
#include "clap/ClapController.h"
#include "editor/IBasicMainMenu.h"
#include "editor/MenuCommand.h"
#include "editor/VellSliderControl.h"
#include "lib/AllocationCounter.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A host that offers no extensions and ignores every request, so the controller runs without any
// host callback having an effect.
const void* NoExtension(const clap::Host*, const char*) { return nullptr; }
void NoRequest(const clap::Host*) {}
const clap::Host kHost = {clap::kVersion, nullptr, "test", "", "", "1.0.0", &NoExtension, &NoRequest, &NoRequest,
                          &NoRequest};

// Raw events of one block, in time order, and what the plugin pushed.
struct Events {
    // One parameter notification the plugin pushed; value is read only from value events and is 0
    // for gesture begins and ends.
    struct Told {
        std::uint16_t type;
        clap::Id id;
        double value;
    };
    // Each input event is kept as its own byte copy, so events of different types and sizes share
    // one list and are handed out as headers.
    std::vector<std::vector<unsigned char>> in;
    std::vector<clap::MidiEvent> midiOut;
    std::vector<Told> told;  // gestures and parameter values
    int otherOut = 0;
    // Both lists carry this object as their context, so an Events must stay where it was built
    // once a process call holds the lists.
    clap::InputEvents inList{this, &Size, &Get};
    clap::OutputEvents outList{this, &Push};

    template <typename Event>
    void Add(const Event& event) {
        // Exactly sizeof event bytes are copied, so the header's size field must describe the same
        // event type.
        in.emplace_back(reinterpret_cast<const unsigned char*>(&event),
                        reinterpret_cast<const unsigned char*>(&event) + sizeof event);
    }
    static std::uint32_t Size(const clap::InputEvents* list) {
        return std::uint32_t(static_cast<Events*>(list->ctx)->in.size());
    }
    static const clap::EventHeader* Get(const clap::InputEvents* list, std::uint32_t index) {
        // The pointer points into the vector's storage and stays valid only until in grows.
        return reinterpret_cast<const clap::EventHeader*>(static_cast<Events*>(list->ctx)->in[index].data());
    }
    static bool Push(const clap::OutputEvents* list, const clap::EventHeader* event) {
        // Gesture and value events are recorded for Told. Every non-MIDI event is counted and
        // accepted, and a MIDI event is copied into midiOut.
        auto& self = *static_cast<Events*>(list->ctx);
        if (event->type == clap::kEventParamGestureBegin || event->type == clap::kEventParamGestureEnd) {
            clap::ParamGestureEvent gesture;
            std::memcpy(&gesture, event, sizeof gesture);
            self.told.push_back({event->type, gesture.paramId, 0.0});
        } else if (event->type == clap::kEventParamValue) {
            clap::ParamValueEvent value;
            std::memcpy(&value, event, sizeof value);
            self.told.push_back({event->type, value.paramId, value.value});
        }
        if (event->type != clap::kEventMidi) {
            ++self.otherOut;
            return true;
        }
        // Refusing instead of growing keeps this callback from allocating during Process, which
        // the allocation count depends on; the room comes from Block's reserve.
        if (self.midiOut.size() == self.midiOut.capacity()) return false;  // never grows here
        clap::MidiEvent midi;
        std::memcpy(&midi, event, sizeof midi);
        self.midiOut.push_back(midi);
        return true;
    }
};

// Every event built here is in the core event space and has no flags.
clap::EventHeader Header(std::uint32_t size, std::uint32_t time, clap::EventType type) {
    return {size, time, clap::kCoreEventSpaceId, std::uint16_t(type), 0};
}

// One 256-frame stereo block whose input and output are the same buffer, filled with constant left
// and right samples, together with its event lists.
struct Block {
    static constexpr std::uint32_t kFrames = 256;
    std::vector<float> left = std::vector<float>(kFrames, 0.5f);
    std::vector<float> right = std::vector<float>(kFrames, -0.5f);
    // channels points into left and right, and buffer and process point at these members, so a
    // Block must not be copied or moved.
    float* channels[2] = {left.data(), right.data()};
    clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
    Events events;
    // Steady time 0, no transport, and one port each for input and output, both the same buffer.
    clap::Process process{0, kFrames, nullptr, &buffer, &buffer, 1, 1, &events.inList, &events.outList};

    // Reserved up front so Push never reallocates while the controller processes.
    Block() {
        events.midiOut.reserve(256);
        events.told.reserve(256);
    }
    // What the host was told of its parameters: "b15 v15=126 e15".
    std::string Told() const {
        // A value event prints as v<id>=<value truncated to int>, and a gesture as b<id> or e<id>,
        // in the order they were pushed.
        std::string text;
        for (const Events::Told& told : events.told) {
            if (!text.empty()) text += " ";
            char word[32];
            if (told.type == clap::kEventParamValue) {
                std::snprintf(word, sizeof word, "v%u=%d", told.id, int(told.value));
            } else {
                std::snprintf(word, sizeof word, "%c%u", told.type == clap::kEventParamGestureBegin ? 'b' : 'e', told.id);
            }
            text += word;
        }
        return text;
    }
};

// Goes through the call order a host uses before audio: init, activate at 48000 Hz, then start
// processing.
std::unique_ptr<ClapController> ProcessingController() {
    auto controller = std::make_unique<ClapController>(&kHost);
    controller->Init();
    controller->Activate(48000);
    controller->StartProcessing();
    return controller;
}

TEST(ClapController, ProcessingAllocatesNothing) {
    auto controller = ProcessingController();
    Block block;
    // One value event per parameter, 10 frames apart, each set to the parameter's maximum, so
    // every setting changes within the block.
    for (std::uint32_t position = 0; position < controller->Parameters().Count(); ++position) {
        clap::ParamInfo info{};
        controller->Parameters().Info(position, info);
        clap::ParamValueEvent value{Header(sizeof(clap::ParamValueEvent), position * 10, clap::kEventParamValue),
                                    info.id, nullptr, -1, -1, -1, -1, info.maxValue};
        block.events.Add(value);
    }
    // After the parameters come a control change on channel 1, a note-on and a short sysex
    // message, so each kind of incoming event is handled in the measured blocks.
    const clap::MidiEvent followed{Header(sizeof(clap::MidiEvent), 200, clap::kEventMidi), 0, {0xB0, 40, 9}};
    block.events.Add(followed);
    const clap::NoteEvent note{Header(sizeof(clap::NoteEvent), 210, clap::kEventNoteOn), -1, 0, 0, 60, 0.5};
    block.events.Add(note);
    static const std::uint8_t kSysex[] = {0xF0, 0x7E, 0xF7};
    const clap::MidiSysexEvent sysex{Header(sizeof(clap::MidiSysexEvent), 220, clap::kEventMidiSysex), 0, kSysex, 3};
    block.events.Add(sysex);
    // The editor's side: an edit and a whole transmission wait for the audio thread.
    controller->SetParameterFromEditor(3, 1.0);
    controller->TransmitControllerState(false);

    // Counting starts here, so the edit and transmission queued above must be taken by the audio
    // thread without allocating, and so must all eight blocks.
    AllocationCounter counter;
    for (int i = 0; i < 8; ++i) controller->Process(block.process);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(block.events.midiOut.size(), 18u + 19u);
}

// Automation and the synthesizer's own knob in one block: the later one is the setting's
// value, for the host and the panel (and so the saved state) alike.
TEST(ClapController, TheLaterOfAutomationAndAFollowedKnobIsTheValue) {
    auto controller = ProcessingController();
    Block block;
    constexpr clap::Id kPolarity = 6;  // CC 43, "Down" at 100
    const clap::ParamValueEvent automation{Header(sizeof(clap::ParamValueEvent), 10, clap::kEventParamValue),
                                           kPolarity, nullptr, -1, -1, -1, -1, 0.0};
    block.events.Add(automation);
    const clap::MidiEvent knob{Header(sizeof(clap::MidiEvent), 20, clap::kEventMidi), 0, {0xB0, 43, 100}};
    block.events.Add(knob);
    // The automation sets the setting at frame 10 and the knob's control change comes at frame 20,
    // so the knob's value is the one both checks below expect.
    controller->Process(block.process);
    // Runs the main-thread pass before reading, so the panel's copy is checked after it has taken
    // the block's outcome.
    controller->OnMainThread();
    double value = -1.0;
    ASSERT_TRUE(controller->Value(kPolarity, value));
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(controller->Parameter(int(kPolarity)).value, 3.0);
}

// A host that leaves out a channel: the others still pass through.
TEST(ClapController, AMissingChannelLeavesTheOthersPassing) {
    auto controller = ProcessingController();
    Block block;
    std::vector<float> left(Block::kFrames, 0.25f);
    std::vector<float> out(Block::kFrames, 0.0f);
    // The left input channel is missing; the right must still be copied to its output, and the
    // left output buffer must keep the values it already had.
    float* in[2] = {nullptr, block.right.data()};
    float* outs[2] = {left.data(), out.data()};
    const clap::AudioBuffer input{in, nullptr, 2, 0, 0};
    clap::AudioBuffer output{outs, nullptr, 2, 0, 0};
    block.process.audioInputs = &input;
    block.process.audioOutputs = &output;
    EXPECT_EQ(controller->Process(block.process), clap::kProcessContinue);
    EXPECT_EQ(out, block.right);
    EXPECT_EQ(left, std::vector<float>(Block::kFrames, 0.25f));
}

// The editor on a scripted window, embedded as a host would.
platform::ScriptedWindowServices& OpenScriptedEditor(ClapController& controller) {
    // The graphics take ownership of the scripted window, so the returned reference is valid only
    // while the controller's graphics keep it.
    IGraphics& graphics = controller.Graphics();
    auto owned = std::make_unique<platform::ScriptedWindowServices>(graphics);
    platform::ScriptedWindowServices& window = *owned;
    graphics.UseWindowServices(std::move(owned));
    clap::Window parent{};
    parent.api = ClapController::WindowApi();
    // The parent window handle is the scripted window itself, passed under the controller's own
    // window API.
    parent.ptr = &window;
    EXPECT_TRUE(controller.GuiCreate(parent.api, false));
    EXPECT_TRUE(controller.GuiSetParent(&parent));
    return window;
}

TEST(ClapController, ACancelledOrFailedLoadSendsNothing) {
    auto controller = ProcessingController();
    platform::ScriptedWindowServices& window = OpenScriptedEditor(*controller);
    // Control 1 is the main menu, as the last test checks by cast.
    const IBounds menu = controller->Graphics().ControlAt(1)->Bounds();
    for (const char* path : {"", "/no/such/folder/state.fxp"}) {
        // Each answer is queued before the menu is clicked, so the load reads it when it opens the
        // dialog; the block after must carry no MIDI.
        window.AnswerFileDialog(path);
        window.ChooseMenuItem("Load Controller State");
        window.Click(menu.left + 5, menu.top + 5);
        Block block;
        controller->Process(block.process);
        EXPECT_TRUE(block.events.midiOut.empty()) << path;
    }
    ASSERT_EQ(window.FileRequests().size(), 2u);
    // Both attempts asked for a file, but only one message was shown, and it says nothing was
    // changed.
    ASSERT_EQ(window.Messages().size(), 1u);
    EXPECT_NE(window.Messages()[0].text.find("The panel and the synthesizer were left as they were."),
              std::string::npos);
    controller->GuiDestroy();
}

// Finds the slider row bound to a parameter index by scanning the controls; throwing makes a
// missing row fail the test instead of returning a bad reference.
const IBounds& TrackOf(ClapController& controller, int index) {
    for (const auto& control : controller.Graphics().Controls()) {
        const auto* row = dynamic_cast<const VellSliderControl*>(control.get());
        if (row != nullptr && row->ParamIndex() == index) return row->TrackBounds();
    }
    throw std::logic_error("no row for parameter " + std::to_string(index));
}

// Runs one block and returns what it told the host, so edits the editor queued show up in the
// block after them.
std::string ToldInNextBlock(ClapController& controller) {
    Block block;
    controller.Process(block.process);
    return block.Told();
}

// A drag is one gesture however many blocks it spans; a wheel step is one of its own.
TEST(ClapController, ADragIsOneGestureAndAWheelStepAnother) {
    constexpr int kAftertouch = 15;  // "VCF - Aftertouch Amount", 1..127
    auto controller = ProcessingController();
    platform::ScriptedWindowServices& window = OpenScriptedEditor(*controller);
    const IBounds& track = TrackOf(*controller, kAftertouch);
    // The press lands at a quarter of the track and the drag moves to three quarters, all on the
    // track's middle row.
    const int y = (track.top + track.bottom) / 2;
    const int step = track.Width() / 4;
    window.Press(track.left + step, y);
    const std::string pressed = ToldInNextBlock(*controller);
    window.Move(track.left + 2 * step, y, platform::ScriptedWindowServices::Left());
    window.Move(track.left + 3 * step, y, platform::ScriptedWindowServices::Left());
    const std::string moved = ToldInNextBlock(*controller);
    window.Release(track.left + 3 * step, y);
    // The press gives the begin and the first value; the two moves between blocks give only the
    // last value; the release gives the end in a block of its own.
    EXPECT_EQ(pressed, "b15 v15=31");
    EXPECT_EQ(moved, "v15=97");
    EXPECT_EQ(ToldInNextBlock(*controller), "e15");
    window.Wheel(track.left + step, y, 120);
    // A wheel step is a whole gesture in one block, one above the value the drag left.
    EXPECT_EQ(ToldInNextBlock(*controller), "b15 v15=98 e15");
    controller->GuiDestroy();
}

// Whether every gesture begun in `told` was ended, once and after its begin.
bool Balanced(const std::string& told) {
    std::istringstream words(told);
    std::set<std::string> open;
    for (std::string word; words >> word;) {
        // A second begin of an id already open, or an end of an id not open, is unbalanced.
        if (word[0] == 'b' && !open.insert(word.substr(1)).second) return false;
        if (word[0] == 'e' && open.erase(word.substr(1)) == 0) return false;
    }
    // Any id still open at the end is unbalanced too.
    return open.empty();
}

// A drag that loses its release still ends: the capture goes elsewhere, the next press
// comes, the editor closes, or the editor leaves a gesture open when it goes.
TEST(ClapController, AGestureEndsWhenItsDragIsCutShort) {
    constexpr int kAftertouch = 15;
    constexpr int kKeyShift = 2;
    using Window = platform::ScriptedWindowServices;
    // Four ways to cut a drag short, in this order: the capture is lost, another slider is
    // clicked, the editor closes, and the editor opens a key-shift gesture before it closes.
    const std::function<void(ClapController&, Window&)> cuts[] = {
        [](ClapController&, Window& window) { window.LoseCapture(); },
        [](ClapController& controller, Window& window) {
            const IBounds& other = TrackOf(controller, kKeyShift);
            window.Click(other.left + other.Width() / 2, (other.top + other.bottom) / 2);
        },
        [](ClapController& controller, Window&) { controller.GuiDestroy(); },
        [](ClapController& controller, Window&) {
            // This cut opens a second gesture, so the ended block must close both for Balanced to
            // pass.
            controller.BeginParameterGesture(kKeyShift);
            controller.SetParameterFromEditor(kKeyShift, 0.0);
            controller.GuiDestroy();
        },
    };
    int cut = 0;
    for (const auto& cutShort : cuts) {
        // A fresh controller and editor for each cut, so no gesture is carried over from the cut
        // before.
        auto controller = ProcessingController();
        Window& window = OpenScriptedEditor(*controller);
        const IBounds& track = TrackOf(*controller, kAftertouch);
        window.Press(track.left + track.Width() / 2, (track.top + track.bottom) / 2);
        const std::string pressed = ToldInNextBlock(*controller);
        cutShort(*controller, window);
        const std::string ended = ToldInNextBlock(*controller);
        EXPECT_EQ(pressed.substr(0, 4), "b15 ") << cut;
        EXPECT_NE(ended.find("e15"), std::string::npos) << cut << ": " << ended;
        EXPECT_TRUE(Balanced(pressed + " " + ended)) << cut << ": " << pressed << " | " << ended;
        // Once the gesture has ended, the next block tells the host nothing, so no end is sent
        // twice.
        EXPECT_EQ(ToldInNextBlock(*controller), "") << cut;
        // The editor is closed again even after the cuts that already closed it, so a second close
        // must be accepted.
        controller->GuiDestroy();
        ++cut;
    }
}

// Counts the host's callback and flush requests, reached through the host's hostData pointer.
struct RequestCounts {
    int callbacks = 0;
    int flushes = 0;
};

void CountCallback(const clap::Host* host) { ++static_cast<RequestCounts*>(host->hostData)->callbacks; }
void CountFlush(const clap::Host* host) { ++static_cast<RequestCounts*>(host->hostData)->flushes; }
void NoRescan(const clap::Host*, std::uint32_t) {}
void NoClear(const clap::Host*, clap::Id, std::uint32_t) {}

// Only the params extension is offered, and only its flush request is counted.
const void* ParamsOnly(const clap::Host*, const char* id) {
    static const clap::HostParams kParams = {&NoRescan, &NoClear, &CountFlush};
    return std::strcmp(id, clap::kExtParams) == 0 ? &kParams : nullptr;
}

// An edit made while the host processed, which its last block did not take, reaches it
// through a flush once it stops processing.
TEST(ClapController, AnEditTheLastBlockMissedReachesTheHostThroughAFlush) {
    RequestCounts requests;
    const clap::Host host = {clap::kVersion, &requests, "test", "", "", "1.0.0", &ParamsOnly, &NoRequest, &NoRequest,
                             &CountCallback};
    ClapController controller(&host);
    controller.Init();
    controller.Activate(48000);
    controller.StartProcessing();
    // The edit is made while processing, so no flush is asked for: the next block is expected to
    // take it.
    controller.SetParameterFromEditor(15, 0.0);
    EXPECT_EQ(requests.flushes, 0);
    // Stopping with the edit still pending asks for one main-thread callback, and the flush
    // request comes from inside that callback.
    controller.StopProcessing();
    ASSERT_EQ(requests.callbacks, 1);
    controller.OnMainThread();
    EXPECT_EQ(requests.flushes, 1);
    Block block;
    controller.Flush(&block.events.inList, &block.events.outList);
    // The flush delivers the whole edit as begin, value and end of parameter 15.
    EXPECT_EQ(block.Told(), "b15 v15=1 e15");
}

// A drag that the host's destroy cuts short asks the host for nothing more.
TEST(ClapController, TheHostHearsNothingFromAnInstanceItDestroys) {
    RequestCounts requests;
    const clap::Host host = {clap::kVersion, &requests, "test", "", "", "1.0.0", &ParamsOnly, &NoRequest, &NoRequest,
                             &CountCallback};
    // Never activated or started, so the drag below has no audio thread to carry it and asks the
    // host for flushes instead.
    auto controller = std::make_unique<ClapController>(&host);
    controller->Init();
    platform::ScriptedWindowServices& window = OpenScriptedEditor(*controller);
    const IBounds& track = TrackOf(*controller, 15);
    window.Press(track.left + track.Width() / 2, (track.top + track.bottom) / 2);
    const int flushes = requests.flushes;
    EXPECT_GT(flushes, 0);
    // Destroying the instance while the drag is still held must not add a flush request.
    controller.reset();
    EXPECT_EQ(requests.flushes, flushes);
}

TEST(ClapController, TheMainMenuEndsWithTransmitOnProjectLoad) {
    ClapController controller(&kHost);
    const auto* mainMenu = dynamic_cast<const IBasicMainMenu*>(controller.Graphics().ControlAt(1));
    ASSERT_NE(mainMenu, nullptr);
    const std::vector<IMenuItem>& items = mainMenu->Menu().items;
    // The item count puts transmit on project load as the menu's last entry.
    ASSERT_EQ(items.size(), std::size_t(kCmdTransmitOnProjectLoad + 1));
    EXPECT_EQ(items[kCmdAbout].text, "&About");
    EXPECT_EQ(items[kCmdTransmitOnProjectLoad].text, "Transmit on project load");
    // The option starts on, and one run of its command turns it off.
    EXPECT_TRUE(controller.TransmitsOnProjectLoad());
    controller.RunMenuCommand(kCmdTransmitOnProjectLoad);
    EXPECT_FALSE(controller.TransmitsOnProjectLoad());
}

}  // namespace
