// The CLAP plugin's instance without a host program: its processing allocates nothing, and
// its main menu's Load and "Transmit on project load" behave as the CLAP plugin's.
#include "clap/ClapController.h"
#include "editor/IBasicMainMenu.h"
#include "editor/MenuCommand.h"
#include "lib/AllocationCounter.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const void* NoExtension(const clap::Host*, const char*) { return nullptr; }
void NoRequest(const clap::Host*) {}
const clap::Host kHost = {clap::kVersion, nullptr, "test", "", "", "1.0.0", &NoExtension, &NoRequest, &NoRequest,
                          &NoRequest};

// Raw events of one block, in time order, and what the plugin pushed.
struct Events {
    std::vector<std::vector<unsigned char>> in;
    std::vector<clap::MidiEvent> midiOut;
    int otherOut = 0;
    clap::InputEvents inList{this, &Size, &Get};
    clap::OutputEvents outList{this, &Push};

    template <typename Event>
    void Add(const Event& event) {
        in.emplace_back(reinterpret_cast<const unsigned char*>(&event),
                        reinterpret_cast<const unsigned char*>(&event) + sizeof event);
    }
    static std::uint32_t Size(const clap::InputEvents* list) {
        return std::uint32_t(static_cast<Events*>(list->ctx)->in.size());
    }
    static const clap::EventHeader* Get(const clap::InputEvents* list, std::uint32_t index) {
        return reinterpret_cast<const clap::EventHeader*>(static_cast<Events*>(list->ctx)->in[index].data());
    }
    static bool Push(const clap::OutputEvents* list, const clap::EventHeader* event) {
        auto& self = *static_cast<Events*>(list->ctx);
        if (event->type != clap::kEventMidi) {
            ++self.otherOut;
            return true;
        }
        if (self.midiOut.size() == self.midiOut.capacity()) return false;  // never grows here
        clap::MidiEvent midi;
        std::memcpy(&midi, event, sizeof midi);
        self.midiOut.push_back(midi);
        return true;
    }
};

clap::EventHeader Header(std::uint32_t size, std::uint32_t time, clap::EventType type) {
    return {size, time, clap::kCoreEventSpaceId, std::uint16_t(type), 0};
}

struct Block {
    static constexpr std::uint32_t kFrames = 256;
    std::vector<float> left = std::vector<float>(kFrames, 0.5f);
    std::vector<float> right = std::vector<float>(kFrames, -0.5f);
    float* channels[2] = {left.data(), right.data()};
    clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
    Events events;
    clap::Process process{0, kFrames, nullptr, &buffer, &buffer, 1, 1, &events.inList, &events.outList};

    Block() { events.midiOut.reserve(256); }
};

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
    for (std::uint32_t position = 0; position < controller->Parameters().Count(); ++position) {
        clap::ParamInfo info{};
        controller->Parameters().Info(position, info);
        clap::ParamValueEvent value{Header(sizeof(clap::ParamValueEvent), position * 10, clap::kEventParamValue),
                                    info.id, nullptr, -1, -1, -1, -1, info.maxValue};
        block.events.Add(value);
    }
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
    controller->Process(block.process);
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

TEST(ClapController, ACancelledOrFailedLoadSendsNothing) {
    auto controller = ProcessingController();
    IGraphics& graphics = controller->Graphics();
    auto owned = std::make_unique<platform::ScriptedWindowServices>(graphics);
    platform::ScriptedWindowServices& window = *owned;
    graphics.UseWindowServices(std::move(owned));
    clap::Window parent{};
    parent.api = ClapController::WindowApi();
    parent.ptr = &window;
    ASSERT_TRUE(controller->GuiCreate(parent.api, false));
    ASSERT_TRUE(controller->GuiSetParent(&parent));
    const IBounds menu = graphics.ControlAt(1)->Bounds();
    for (const char* path : {"", "/no/such/folder/state.fxp"}) {
        window.AnswerFileDialog(path);
        window.ChooseMenuItem("Load Controller State");
        window.Click(menu.left + 5, menu.top + 5);
        Block block;
        controller->Process(block.process);
        EXPECT_TRUE(block.events.midiOut.empty()) << path;
    }
    ASSERT_EQ(window.FileRequests().size(), 2u);
    ASSERT_EQ(window.Messages().size(), 1u);
    EXPECT_NE(window.Messages()[0].text.find("The panel and the synthesizer were left as they were."),
              std::string::npos);
    controller->GuiDestroy();
}

TEST(ClapController, TheMainMenuEndsWithTransmitOnProjectLoad) {
    ClapController controller(&kHost);
    const auto* mainMenu = dynamic_cast<const IBasicMainMenu*>(controller.Graphics().ControlAt(1));
    ASSERT_NE(mainMenu, nullptr);
    const std::vector<IMenuItem>& items = mainMenu->Menu().items;
    ASSERT_EQ(items.size(), std::size_t(kCmdTransmitOnProjectLoad + 1));
    EXPECT_EQ(items[kCmdAbout].text, "&About");
    EXPECT_EQ(items[kCmdTransmitOnProjectLoad].text, "Transmit on project load");
    EXPECT_TRUE(controller.TransmitsOnProjectLoad());
    controller.RunMenuCommand(kCmdTransmitOnProjectLoad);
    EXPECT_FALSE(controller.TransmitsOnProjectLoad());
}

}  // namespace
