/*
 * Exercises the controller core through a recording outlet that stands in for the wrapper it talks
 * to. The tests cover building init and transmit lists, following control changes received on the
 * chosen channel, editor changes being reported and sent, and state and program files coming back
 * unchanged in a second core. Parameters are found by name through a table built the same way as
 * the core's.
 */
#include "core/ControllerCore.h"
#include "core/ControllerTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Records what the core says to whatever wraps it.
class RecordingOutlet : public ControllerOutlet {
public:
    // Returning true tells the core each message was accepted.
    bool SendMidiMessage(const IMidiMessage& message) override {
        sent.push_back(message);
        return true;
    }
    void ReportParameterToHost(int index, double normalized) override {
        reported.push_back({index, normalized});
    }

    std::vector<IMidiMessage> sent;
    std::vector<std::pair<int, double>> reported;
};

struct CoreFixture : ::testing::Test {
    RecordingOutlet outlet;
    ControllerCore core{outlet};

    // Builds a fresh parameter table only to look up a name's index, which the tests then use on
    // the core's own parameters.
    int Index(const char* name) const {
        std::vector<IParameter> parameters;
        BindingTable bindings;
        DefineControllerParameters(parameters, bindings);
        return FindParameterIndex(parameters, name);
    }
};

// Control change status on MIDI channel two; the low nibble 1 is the channel counted from zero.
constexpr std::uint8_t kChannelTwo = 0xB1;

// The channel and frequency are set away from their defaults first, so the checks below can show
// that init puts both back.
TEST_F(CoreFixture, InitIsAListOfMessagesTheCoreDoesNotSendItself) {
    core.Parameter(Index(kMidiChannelName)).value = 5;
    core.Parameter(Index("VCF - Frequency")).value = 10;
    const Transmission init = core.PrepareTransmission(true);
    EXPECT_TRUE(outlet.sent.empty());
    EXPECT_GE(Transmission::kGapMilliseconds, 1);
    // Eighteen messages, one per controller from 40 to 57, all on the first channel, because init
    // resets the channel to 1.
    ASSERT_EQ(init.messages.size(), 18u);
    for (std::size_t i = 0; i < init.messages.size(); ++i) {
        EXPECT_EQ(init.messages[i].status, 0xB0) << i;
        EXPECT_EQ(init.messages[i].data1, 40 + i) << i;
    }
    EXPECT_EQ(init.messages[8].data2, 127);  // the frequency's default
    EXPECT_EQ(core.Channel(), 1);
    // Init also writes the defaults back into the core, so the following plain transmit sends 127
    // for the frequency as well.
    EXPECT_EQ(core.Parameter(Index("VCF - Frequency")).value, 127);

    const Transmission transmit = core.PrepareTransmission(false);
    ASSERT_EQ(transmit.messages.size(), 18u);
    EXPECT_EQ(transmit.messages[8].data2, 127);
}

TEST_F(CoreFixture, FollowingTakesTheLatestKeptValueAndSendsNothingBack) {
    const int frequency = Index("VCF - Frequency");
    core.Parameter(Index(kMidiChannelName)).value = 2;
    // Controller 48 is the frequency; only the last of these two values on channel two should be
    // applied.
    core.KeepControlChange({0, kChannelTwo, 48, 20});
    core.KeepControlChange({0, kChannelTwo, 48, 30});
    // Same controller on channel one; it must be ignored because the core listens on channel 2.
    core.KeepControlChange({0, 0xB0, 48, 99});  // another channel
    EXPECT_EQ(core.Parameter(frequency).value, 127);
    EXPECT_TRUE(core.HasWaitingControlChanges());
    core.FollowWaitingControlChanges();
    EXPECT_FALSE(core.HasWaitingControlChanges());
    EXPECT_EQ(core.Parameter(frequency).value, 30);
    EXPECT_TRUE(outlet.sent.empty());
    const EditorValueMailbox::Taken taken = core.PostedValues().TakeAll();
    // The taken mask has one bit per parameter index; here only the frequency's bit is set.
    EXPECT_EQ(taken.moved, std::uint64_t(1) << frequency);
    EXPECT_EQ(core.PostedValues().Value(frequency), 30);
    // The binding took the followed value: the editor's same value is no change to send.
    core.SetParameterFromEditor(frequency, core.Parameter(frequency).NormalizedOf(30));
    EXPECT_TRUE(outlet.sent.empty());
}

// The value is converted from the normalized 0.5; it is reported to the host once and sent once as
// controller 48.
TEST_F(CoreFixture, AnEditorChangeIsReportedAndSentAndABadIndexDoesNothing) {
    const int frequency = Index("VCF - Frequency");
    const double value = core.SetParameterFromEditor(frequency, 0.5);
    EXPECT_EQ(core.Parameter(frequency).value, value);
    ASSERT_EQ(outlet.reported.size(), 1u);
    EXPECT_EQ(outlet.reported[0].first, frequency);
    ASSERT_EQ(outlet.sent.size(), 1u);
    EXPECT_EQ(outlet.sent[0].data1, 48);
    EXPECT_EQ(outlet.sent[0].data2, int(value));
    // Indexes at or past ParameterCount and below zero return 0.0 and neither report nor send
    // anything.
    EXPECT_EQ(core.SetParameterFromEditor(core.ParameterCount(), 0.5), 0.0);
    EXPECT_EQ(core.SetParameterFromEditor(-1, 0.5), 0.0);
    EXPECT_EQ(outlet.sent.size(), 1u);
    EXPECT_EQ(outlet.reported.size(), 1u);
}

TEST_F(CoreFixture, StateAndProgramFileComeBackWholeAndForeignBytesChangeNothing) {
    // Seven layout numbers are set so the chunk has something beyond defaults to carry over.
    core.LayoutValues().values = {0, 400, 362, 0, 1000000, 0, 1000000};
    StateChunk chunk;
    ASSERT_TRUE(core.SerializeParams(chunk));
    core.Parameter(Index("VCF - Frequency")).value = 10;
    const std::vector<std::uint8_t> file = core.EncodeProgramFile();

    RecordingOutlet otherOutlet;
    ControllerCore other(otherOutlet);
    // UnserializeParams returns the position after what it read, which must be the whole chunk.
    EXPECT_EQ(other.UnserializeParams(chunk, 0), int(chunk.Size()));
    EXPECT_EQ(other.LayoutValues().values, core.LayoutValues().values);
    ASSERT_TRUE(other.DecodeProgramFile(file, nullptr));
    EXPECT_EQ(other.Parameter(Index("VCF - Frequency")).value, 10);
    EXPECT_TRUE(otherOutlet.sent.empty());

    std::vector<std::uint8_t> foreign = file;
    // Flipping byte 16 makes the file look like another plugin's, which decoding must refuse with
    // the reason below.
    foreign[16] ^= 0xFF;  // another plugin's identifier
    std::string reason;
    EXPECT_FALSE(other.DecodeProgramFile(foreign, &reason));
    EXPECT_EQ(reason, std::string("It is not a program file of ") + ControllerCore::kPluginName);
    // An empty file is refused too, and neither refusal touches the value 10 decoded before.
    EXPECT_FALSE(other.DecodeProgramFile({}, &reason));
    EXPECT_EQ(other.Parameter(Index("VCF - Frequency")).value, 10);
}

}  // namespace
