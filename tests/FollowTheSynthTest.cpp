// The panel follows the instrument: control changes that arrive through effProcessEvents on
// the panel's channel move their settings and rows, pass through unchanged as all incoming
// MIDI does, and never cause a control change of the panel's own, in every kind of host.
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vst;

namespace {

using Messages = std::vector<std::vector<unsigned char>>;

constexpr int kAftertouchBend = 3;
constexpr int kIndicatorMode = 23;

// Hosts that take the module's events at once, and hosts that take them only while they
// process it (those get everything with the next processing call).
const char* const kHostProducts[] = {"REAPER", "", "Ardour", "Carla"};

class FollowTheSynthTest : public EditorTest {
protected:
    void OpenIn(const char* product) {
        MakeInstance();
        Host().productText = product;
        Plugin().Dispatch(effOpen);
        Plugin().Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Plugin().Dispatch(effSetBlockSize, 0, 256);
        OpenEditor();
    }

    void Feed(const std::vector<IMidiMessage>& messages) {
        std::vector<VstMidiEvent> events(messages.size());
        std::vector<unsigned char> record(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(record.data());
        list->numEvents = VstInt32(messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            events[i].type = kVstMidiType;
            events[i].byteSize = sizeof(VstMidiEvent);
            events[i].deltaFrames = messages[i].offset;
            events[i].midiData[0] = char(messages[i].status);
            events[i].midiData[1] = char(messages[i].data1);
            events[i].midiData[2] = char(messages[i].data2);
            list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
        }
        Plugin().Dispatch(effProcessEvents, 0, 0, list);
    }

    // One processing call: hosts that defer the module's MIDI get it now.
    void Process() {
        float left[256] = {}, right[256] = {};
        float* channels[] = {left, right};
        Plugin().effect->processReplacing(Plugin().effect, channels, channels, 256);
    }

    // What the host received since the last call.
    Messages TakeSent() {
        auto sent = Host().midiOut;
        Host().midiOut.clear();
        Host().midiOffsets.clear();
        return sent;
    }

    double Normalized(int index) { return Parameter(index).NormalizedOf(Parameter(index).value); }

    // The handle's left edge sits where the value puts it, and the track left of it is clear.
    void ExpectHandleAtValue(int index) {
        const VellSliderControl& row = Row(index);
        const IBounds track = row.TrackBounds();
        const int left = track.left + TruncateToInt((track.Width() - 10 + 1) * Normalized(index));
        const int top = row.Bounds().top + 4;
        EXPECT_EQ(Pixel(left, top), kBlack);
        EXPECT_EQ(Pixel(left + 9, top), kBlack);
        if (left > track.left) {
            EXPECT_EQ(Pixel(left - 1, top), kWhite);
        }
    }
};

Messages BytesOf(const std::vector<IMidiMessage>& messages) {
    Messages bytes;
    for (const IMidiMessage& m : messages) bytes.push_back(Bytes(m.status, m.data1, m.data2));
    return bytes;
}

TEST_F(FollowTheSynthTest, ControlChangesOnThePanelChannelMoveSettingsAndRowsInEveryHost) {
    struct Case {
        IMidiMessage message;
        int index;
        double value;  // the setting afterwards
        const char* why;
    };
    const Case cases[] = {
        {{0, 0xB0, 48, 101}, kVcfFrequency, 101, "a number is taken as it is"},
        {{0, 0xB0, 40, 0}, kKeyShift, 1, "below the range: the lowest value"},
        {{0, 0xB0, 40, 127}, kKeyShift, 79, "above the range: the highest value"},
        {{0, 0xB0, 42, 50}, kModWave, 2, "the nearest entry of the map: Saw - (64)"},
        {{0, 0xB0, 42, 48}, kModWave, 1, "halfway between two entries: the lower, Triangle (32)"},
        {{0, 0xB0, 41, 127}, kAftertouchBend, 2, "Positive"},
        {{5, 0xB0, 57, 70}, kIndicatorMode, 2, "the last controller; MIDI-Msg (65)"},
    };
    for (const char* product : kHostProducts) {
        SCOPED_TRACE(product);
        OpenIn(product);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            Feed({c.message});
            EXPECT_EQ(Parameter(c.index).value, c.value);
            Window().Tick();
            EXPECT_EQ(Row(c.index).Value(), Normalized(c.index));
            ExpectHandleAtValue(c.index);
            Process();
            EXPECT_EQ(TakeSent(), BytesOf({c.message})) << "passed through, nothing more";
        }
    }
}

TEST_F(FollowTheSynthTest, OtherMessagesAndOtherChannelsLeaveEverySettingAlone) {
    const std::vector<IMidiMessage> ignored = {
        {0, 0xB1, 48, 5},  {0, 0xB0, 39, 5},   {0, 0xB0, 58, 5}, {0, 0x90, 48, 5},
        {0, 0xE0, 48, 5},  {0, 0xB0, 0, 5},    {0, 0xBF, 42, 0}, {0, 0xB0, 0xC8, 5},
    };
    for (const char* product : kHostProducts) {
        SCOPED_TRACE(product);
        OpenIn(product);
        std::vector<double> before;
        for (int i = 0; i < Plugin().Controller().ParameterCount(); ++i) {
            before.push_back(Parameter(i).value);
        }
        Feed(ignored);
        Process();
        for (int i = 0; i < Plugin().Controller().ParameterCount(); ++i) {
            EXPECT_EQ(Parameter(i).value, before[std::size_t(i)]) << i;
        }
        EXPECT_EQ(TakeSent(), BytesOf(ignored));
    }
}

// The panel listens on its own channel: after a change to channel 10 only 0xB9 moves rows.
TEST_F(FollowTheSynthTest, ThePanelChannelDecidesWhatIsFollowed) {
    OpenIn("REAPER");
    Plugin().EditorChange(kMidiChannel, Parameter(kMidiChannel).NormalizedOf(10));
    Feed({{0, 0xB0, 48, 20}});
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127);
    Feed({{0, 0xB9, 48, 20}});
    EXPECT_EQ(Parameter(kVcfFrequency).value, 20);
}

// The received value counts as sent: the editor sends only what differs from it, and
// Transmit sends the followed settings.
TEST_F(FollowTheSynthTest, AFollowedValueCountsAsSentAndTransmitSendsIt) {
    for (const char* product : kHostProducts) {
        SCOPED_TRACE(product);
        OpenIn(product);
        Feed({{0, 0xB0, 48, 101}, {0, 0xB0, 42, 50}});
        Process();
        TakeSent();

        Plugin().EditorChange(kVcfFrequency, Parameter(kVcfFrequency).NormalizedOf(101));
        Plugin().EditorChange(kModWave, Parameter(kModWave).NormalizedOf(2));
        Process();
        EXPECT_TRUE(TakeSent().empty());

        Plugin().EditorChange(kVcfFrequency, Parameter(kVcfFrequency).NormalizedOf(102));
        Process();
        EXPECT_EQ(TakeSent(), (Messages{Bytes(0xB0, 48, 102)}));

        Plugin().Controller().TransmitControllerState(false);
        for (int i = 0; i < 4; ++i) Process();
        const auto sent = TakeSent();
        EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes(0xB0, 48, 102)), sent.end());
        EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes(0xB0, 42, 64)), sent.end());
    }
}

// A host that feeds the module's output back into its input: what comes back is passed
// through once per round as any incoming MIDI, and the panel adds nothing to it.
TEST_F(FollowTheSynthTest, OutputLoopedBackToTheInputCausesNoFeedback) {
    for (const char* product : kHostProducts) {
        SCOPED_TRACE(product);
        OpenIn(product);
        Plugin().EditorChange(kVcfFrequency, Parameter(kVcfFrequency).NormalizedOf(90));
        Process();
        auto sent = TakeSent();
        ASSERT_EQ(sent, (Messages{Bytes(0xB0, 48, 90)}));
        for (int round = 0; round < 3; ++round) {
            Feed({{0, sent[0][0], sent[0][1], sent[0][2]}});
            Process();
            Window().Tick();
            sent = TakeSent();
            EXPECT_EQ(sent, (Messages{Bytes(0xB0, 48, 90)})) << round;
        }
        EXPECT_EQ(Parameter(kVcfFrequency).value, 90);
    }
}

// While the editor is closed the settings still follow; the rows show them once it opens.
TEST_F(FollowTheSynthTest, RowsShowWhatArrivedWhileTheEditorWasClosed) {
    OpenIn("REAPER");
    CloseEditor();
    Feed({{0, 0xB0, 48, 3}});
    EXPECT_EQ(Parameter(kVcfFrequency).value, 3);
    OpenEditor();
    EXPECT_EQ(Row(kVcfFrequency).Value(), Normalized(kVcfFrequency));
    ExpectHandleAtValue(kVcfFrequency);
}

}  // namespace
