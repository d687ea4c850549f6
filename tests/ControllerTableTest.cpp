/*
 * Tests the controller table and the way changes become MIDI control-change messages.
 * DefineControllerParameters fills a parameter list and a binding table, and the first test checks
 * both against a 24-row table. The other tests drive a FakeHost Instance through EditorChange,
 * setParameter, Dispatch and TransmitControllerState, then read what reached the host's midiOut.
 * Position turns a natural value into the normalized value that editor and host calls carry.
 */
#include "FakeHost.h"
#include "core/ControllerTable.h"
#include "vst2/MorvaneController.h"

#include <gtest/gtest.h>

#include <string>

using namespace vst;

namespace {

MorvaneController& ControllerOf(Instance& instance) { return instance.Controller(); }

// Normalized position of a natural value of parameter `index`.
double Position(Instance& instance, int index, double value) {
    // NormalizedOf maps a natural value of the parameter to its 0..1 position, so a test can ask
    // for 100 on "VCF - Frequency" instead of working out the fraction.
    return ControllerOf(instance).Parameter(index).NormalizedOf(value);
}

// The 24 parameters split into 5 placeholders of kind kKindNone with empty names and 19 bound
// rows: the MIDI channel plus the 18 controllers numbered 40 to 57.
TEST(ControllerTable, DefinesEveryRowOfTheInstrument) {
    const struct {
        int index;
        const char* name;
        ParameterKind kind;
        double min, max, defaultValue;
        int ccNumber;
    } rows[] = {
        {0, "MIDI Channel", kKindInteger, 1, 16, 1, 0},
        {1, "", kKindNone, 0, 1, 0, -1},
        {2, "VCO - Pitch - Key Shift", kKindInteger, 1, 79, 24, 40},
        {3, "VCO - Pitch - Aftertouch Bend", kKindEnumerated, 0, 2, 1, 41},
        {4, "", kKindNone, 0, 1, 0, -1},
        {5, "VCO - Mod - Wave", kKindEnumerated, 0, 3, 1, 42},
        {6, "VCO - Mod - Polarity", kKindEnumerated, 0, 3, 1, 43},
        {7, "VCO - Mod - Rate", kKindInteger, 1, 127, 64, 44},
        {8, "VCO - Mod - Mod Wheel Amount", kKindInteger, 1, 127, 0, 45},
        {9, "VCO - Mod - Aftertouch Amount", kKindInteger, 1, 127, 0, 46},
        {10, "VCO - Mod - Retrig", kKindEnumerated, 0, 2, 2, 47},
        {11, "", kKindNone, 0, 1, 0, -1},
        {12, "VCF - Frequency", kKindInteger, 1, 127, 127, 48},
        {13, "VCF - Key Follow", kKindInteger, 1, 127, 64, 49},
        {14, "VCF - Velocity Amount", kKindInteger, 1, 127, 0, 50},
        {15, "VCF - Aftertouch Amount", kKindInteger, 1, 127, 127, 51},
        {16, "", kKindNone, 0, 1, 0, -1},
        {17, "VCA - Key Follow", kKindInteger, 1, 127, 64, 52},
        {18, "VCA - Velocity Amount", kKindInteger, 1, 127, 0, 53},
        {19, "VCA - Aftertouch Amount", kKindInteger, 1, 127, 0, 54},
        {20, "", kKindNone, 0, 1, 0, -1},
        {21, "CTRL - Volume Mode", kKindEnumerated, 0, 3, 1, 55},
        {22, "CTRL - Bender Mode", kKindEnumerated, 0, 1, 1, 56},
        {23, "CTRL - Indicator Mode", kKindEnumerated, 0, 3, 0, 57},
    };
    std::vector<IParameter> parameters;
    BindingTable bindings;
    DefineControllerParameters(parameters, bindings);
    ASSERT_EQ(parameters.size(), 24u);
    EXPECT_EQ(bindings.size(), 19u);
    for (const auto& row : rows) {
        const IParameter& parameter = parameters[std::size_t(row.index)];
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(parameter.name, row.name);
        EXPECT_EQ(parameter.kind, row.kind);
        EXPECT_EQ(parameter.min, row.min);
        EXPECT_EQ(parameter.max, row.max);
        EXPECT_EQ(parameter.value, row.defaultValue);
        auto binding = bindings.find(row.index);
        // A row without a binding counts as -1, so the placeholders are checked as unbound. The
        // channel row is bound with number 0, which is how 18 controllers make 19 bindings.
        EXPECT_EQ(binding == bindings.end() ? -1 : binding->second.ccNumber, row.ccNumber);
    }
    EXPECT_EQ(FindParameterIndex(parameters, "MIDI Channel"), 0);
    EXPECT_EQ(FindParameterIndex(parameters, "No such setting"), -1);
    // Index 3 is the last list text of "CTRL - Volume Mode", whose range is 0 to 3.
    EXPECT_STREQ(parameters[21].valueTexts[3].text, "Vol + Expr");
}

// 100 and 101 each send. A position 0.001 above 101 rounds back to 101, the last value sent, so no
// third message goes out. Both messages carry offset 0.
TEST(ControllerBindings, EditorChangesSendOnlyWhenTheControllerValueChanges) {
    Instance instance;
    instance.EditorChange(12, Position(instance, 12, 100));
    instance.EditorChange(12, Position(instance, 12, 101));
    instance.EditorChange(12, Position(instance, 12, 101) + 0.001);  // rounds to 101 again
    EXPECT_EQ(instance.host.midiOut,
              (std::vector<std::vector<unsigned char>>{Bytes(0xB0, 48, 100), Bytes(0xB0, 48, 101)}));
    EXPECT_EQ(instance.host.midiOffsets, (std::vector<int>{0, 0}));
}

// A binding's last-sent value starts at 0, so the first list entry, which also maps to 0, sends
// nothing. Position 1.0 picks the last entry, which maps to 127 on controller 41.
TEST(ControllerBindings, FirstChangeIsComparedWithZero) {
    Instance instance;
    instance.EditorChange(3, 0.0);  // "Negative" sends 0, the value the binding starts with
    EXPECT_TRUE(instance.host.midiOut.empty());
    instance.EditorChange(3, 1.0);
    EXPECT_EQ(instance.host.midiOut, (std::vector<std::vector<unsigned char>>{Bytes(0xB0, 41, 127)}));
}

// A channel change sends nothing itself, but it sets the status byte for later messages: channel 3
// gives 0xB2 and channel 10 gives 0xB9. Wave entries go out through their map, with entry 1 as 32
// and entry 3 as 96.
TEST(ControllerBindings, ListValuesGoOutThroughTheirMapOnTheSelectedChannel) {
    Instance instance;
    instance.EditorChange(0, Position(instance, 0, 3));  // the channel itself sends nothing
    instance.EditorChange(5, Position(instance, 5, 1));  // "Triangle"
    instance.EditorChange(5, Position(instance, 5, 3));  // "Saw +"
    EXPECT_EQ(instance.host.midiOut,
              (std::vector<std::vector<unsigned char>>{Bytes(0xB2, 42, 32), Bytes(0xB2, 42, 96)}));

    instance.EditorChange(0, Position(instance, 0, 10));
    instance.EditorChange(17, Position(instance, 17, 70));
    EXPECT_EQ(instance.host.midiOut.back(), Bytes(0xB9, 52, 70));
}

// None of these three calls sends anything: the host's setParameter, an editor change to the 90
// the host already set, or effOpen. The parameter keeps the host's 90.
TEST(ControllerBindings, HostAndRestoreChangesStaySilent) {
    Instance instance;
    instance.effect->setParameter(instance.effect, 12, float(Position(instance, 12, 90)));
    instance.EditorChange(12, Position(instance, 12, 90));  // same value the host set
    instance.Dispatch(effOpen);
    EXPECT_TRUE(instance.host.midiOut.empty());
    EXPECT_EQ(ControllerOf(instance).Parameter(12).value, 90);
}

// Driving each placeholder index to both ends still sends nothing.
TEST(ControllerBindings, PlaceholdersNeverSend) {
    Instance instance;
    for (int index : {1, 4, 11, 16, 20}) {
        instance.EditorChange(index, 1.0);
        instance.EditorChange(index, 0.0);
    }
    EXPECT_TRUE(instance.host.midiOut.empty());
}

// Passing true sends the table defaults on channel one (0xB0), even though the channel was set to
// 5 before.
TEST(ControllerTransmission, InitSendsEveryDefaultInOrderOnChannelOne) {
    Instance instance;
    instance.EditorChange(0, Position(instance, 0, 5));
    ControllerOf(instance).TransmitControllerState(true);
    const int expected[][2] = {{40, 24}, {41, 64},  {42, 32},  {43, 33}, {44, 64}, {45, 1},
                               {46, 1},  {47, 127}, {48, 127}, {49, 64}, {50, 1},  {51, 127},
                               {52, 64}, {53, 1},   {54, 1},   {55, 33}, {56, 127}, {57, 0}};
    ASSERT_EQ(instance.host.midiOut.size(), 18u);
    for (std::size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(instance.host.midiOut[i], Bytes(0xB0, expected[i][0], expected[i][1])) << i;
    }
}

// Passing false resends the current values on the current channel, 0xB4 for channel five. Two
// calls give 36 messages, and controller 48 sits at index 8 and again at 26 (18 + 8). Index 5 is
// controller 45, whose default 0 lies below its minimum of 1 and still goes out as 0.
TEST(ControllerTransmission, TransmitResendsCurrentValuesOnTheCurrentChannel) {
    Instance instance;
    instance.EditorChange(0, Position(instance, 0, 5));
    instance.EditorChange(12, Position(instance, 12, 100));
    instance.host.midiOut.clear();
    ControllerOf(instance).TransmitControllerState(false);
    ControllerOf(instance).TransmitControllerState(false);
    ASSERT_EQ(instance.host.midiOut.size(), 36u);
    EXPECT_EQ(instance.host.midiOut[8], Bytes(0xB4, 48, 100));
    EXPECT_EQ(instance.host.midiOut[26], Bytes(0xB4, 48, 100));
    EXPECT_EQ(instance.host.midiOut[5], Bytes(0xB4, 45, 0));  // still below its minimum
}

// The first instance is destroyed after the second exists and before the third is made. Each
// survivor still has its own 24 parameters and 19 bindings, and it sends only through its own
// host. CurrentController ends on the instance created last.
TEST(ControllerInstances, ASecondInstanceBehavesLikeTheFirst) {
    auto first = std::make_unique<Instance>();
    Instance second;
    first.reset();
    Instance third;
    for (Instance* instance : {&second, &third}) {
        ASSERT_EQ(ControllerOf(*instance).ParameterCount(), 24);
        EXPECT_EQ(ControllerOf(*instance).Bindings().size(), 19u);
        instance->EditorChange(12, Position(*instance, 12, 100));
        EXPECT_EQ(instance->host.midiOut,
                  (std::vector<std::vector<unsigned char>>{Bytes(0xB0, 48, 100)}));
    }
    EXPECT_EQ(CurrentController.load(), &ControllerOf(third));
}

}  // namespace
