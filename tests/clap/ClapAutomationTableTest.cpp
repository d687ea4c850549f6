/*
 * Checks the CLAP automation table, which is built from the controller's parameter and binding
 * definitions and maps each bound setting to a MIDI control change and back. The Table helper
 * fills both tables through the same definition call the controller uses. The test then checks the
 * lookups in both directions, the bytes of one message, a setting with listed values, and a round
 * trip of every whole value of every bound setting.
 */
#include "clap/ClapAutomationTable.h"
#include "core/ControllerTable.h"

#include <gtest/gtest.h>

namespace {

struct Table {
    std::vector<IParameter> parameters;
    BindingTable bindings;
    Table() { DefineControllerParameters(parameters, bindings); }
    int Index(const char* name) const { return FindParameterIndex(parameters, name); }
};

TEST(ClapAutomationTable, GivesEachSettingsControlChangeAndTheValueAReceivedOneStandsFor) {
    const Table table;
    const ClapAutomationTable automation(table.parameters, table.bindings);
    EXPECT_EQ(automation.ChannelIndex(), table.Index(kMidiChannelName));
    EXPECT_EQ(automation.ControllerOf(automation.ChannelIndex()), 0);

    const int frequency = table.Index("VCF - Frequency");
    EXPECT_EQ(automation.ParameterOfController(48), frequency);
    EXPECT_EQ(automation.ParameterOfController(7), -1);
    // 0xBF is a control change (0xB0) with 15 in its low nibble, the 1-based channel 16, and the
    // offset passes through unchanged as the message's time.
    const IMidiMessage message = automation.MessageFor(frequency, 70, 16, 33);
    EXPECT_EQ(message.offset, 33);
    EXPECT_EQ(message.status, 0xBF);
    EXPECT_EQ(message.data1, 48);
    EXPECT_EQ(message.data2, 70);

    // A listed setting sends the value its text maps to, and a received value goes to the
    // nearest listed one.
    const int bend = table.Index("VCO - Pitch - Aftertouch Bend");
    EXPECT_EQ(automation.MessageFor(bend, 2, 1, 0).data2, 127);
    EXPECT_EQ(automation.ValueFor(bend, 127), 2.0);
    EXPECT_EQ(automation.ValueFor(bend, 120), 2.0);

    // Every whole value of every setting goes there and back.
    for (const auto& [index, binding] : table.bindings) {
        // A binding without a positive controller number, such as the channel's 0, sends nothing,
        // so it has no round trip to check.
        if (binding.ccNumber <= 0) continue;
        const IParameter& parameter = table.parameters[std::size_t(index)];
        for (int value = int(parameter.min); value <= int(parameter.max); ++value) {
            const IMidiMessage sent = automation.MessageFor(index, value, 1, 0);
            EXPECT_EQ(automation.ValueFor(index, sent.data2), value) << parameter.name << " " << value;
        }
    }
}

}  // namespace
