/*
 * Checks the CLAP parameter list built from the controller's parameter table: which entries are
 * announced, with what ranges, defaults and flags, how ids map back to table indices, and how
 * values and texts convert in both directions. Each test builds the list from a fresh table, so
 * the tests share no state. Placeholder entries of the table must never surface as parameters, and
 * refused text conversions are expected to leave the caller's buffer or value untouched.
 */
#include "clap/ClapParameterList.h"
#include "core/ControllerTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds the full controller parameter table; the binding table filled alongside it is not needed
// here and is dropped on return.
std::vector<IParameter> ParameterTable() {
    std::vector<IParameter> parameters;
    BindingTable bindings;
    DefineControllerParameters(parameters, bindings);
    return parameters;
}

// parameters_ is declared before list_, so it is built first and list_ is constructed from a
// filled table; swapping the two declarations would hand list_ a table not yet built.
class ClapParameterListTest : public ::testing::Test {
protected:
    const std::vector<IParameter> parameters_ = ParameterTable();
    const ClapParameterList list_{parameters_};
};

// One expected announcement: id is the entry's index in the table, and isEnum adds the enum flag
// to the stepped and automatable flags every entry carries.
struct Announced {
    clap::Id id;
    const char* name;
    const char* module;
    double min, max, defaultValue;
    bool isEnum;
};

// Positions run 0..18 while ids skip 1, 4, 11, 16 and 20, so position 1 is announced with id 2,
// and IndexOf maps an id back to its table index rather than its position.
TEST_F(ClapParameterListTest, AnnouncesTheChannelAndTheEighteenSettingsByTableIndex) {
    const Announced kExpected[] = {
        {0, "MIDI Channel", "Global", 1, 16, 1, false},
        {2, "VCO - Pitch - Key Shift", "VCO", 1, 79, 24, false},
        {3, "VCO - Pitch - Aftertouch Bend", "VCO", 0, 2, 1, true},
        {5, "VCO - Mod - Wave", "VCO Mod", 0, 3, 1, true},
        {6, "VCO - Mod - Polarity", "VCO Mod", 0, 3, 1, true},
        {7, "VCO - Mod - Rate", "VCO Mod", 1, 127, 64, false},
        {8, "VCO - Mod - Mod Wheel Amount", "VCO Mod", 0, 127, 0, false},  // default below 1
        {9, "VCO - Mod - Aftertouch Amount", "VCO Mod", 0, 127, 0, false},
        {10, "VCO - Mod - Retrig", "VCO Mod", 0, 2, 2, true},
        {12, "VCF - Frequency", "VCF", 1, 127, 127, false},
        {13, "VCF - Key Follow", "VCF", 1, 127, 64, false},
        {14, "VCF - Velocity Amount", "VCF", 0, 127, 0, false},
        {15, "VCF - Aftertouch Amount", "VCF", 1, 127, 127, false},
        {17, "VCA - Key Follow", "VCA", 1, 127, 64, false},
        {18, "VCA - Velocity Amount", "VCA", 0, 127, 0, false},
        {19, "VCA - Aftertouch Amount", "VCA", 0, 127, 0, false},
        {21, "CTRL - Volume Mode", "CTRL", 0, 3, 1, true},
        {22, "CTRL - Bender Mode", "CTRL", 0, 1, 1, true},
        {23, "CTRL - Indicator Mode", "CTRL", 0, 3, 0, true},
    };
    ASSERT_EQ(list_.Count(), std::size(kExpected));
    for (std::uint32_t position = 0; position < list_.Count(); ++position) {
        const Announced& expected = kExpected[position];
        clap::ParamInfo info{};
        ASSERT_TRUE(list_.Info(position, info));
        EXPECT_EQ(info.id, expected.id);
        EXPECT_STREQ(info.name, expected.name);
        EXPECT_STREQ(info.module, expected.module);
        EXPECT_EQ(info.minValue, expected.min) << expected.name;
        EXPECT_EQ(info.maxValue, expected.max) << expected.name;
        EXPECT_EQ(info.defaultValue, expected.defaultValue) << expected.name;
        const std::uint32_t flags = clap::kParamIsStepped | clap::kParamIsAutomatable |
                                    (expected.isEnum ? std::uint32_t(clap::kParamIsEnum) : 0u);
        EXPECT_EQ(info.flags, flags) << expected.name;
        EXPECT_EQ(list_.IndexOf(info.id), int(info.id));
    }
    clap::ParamInfo info{};
    // One past the last position has no info.
    EXPECT_FALSE(list_.Info(list_.Count(), info));
    // Skipped placeholder ids, the id just past the table and the invalid id all map to -1.
    for (clap::Id placeholderOrUnknown : {1u, 4u, 11u, 16u, 20u, 24u, clap::kInvalidId}) {
        EXPECT_EQ(list_.IndexOf(placeholderOrUnknown), -1) << placeholderOrUnknown;
    }
}

struct TextCase {
    clap::Id id;
    double value;
    const char* text;
};

// Each case must go from value to text and back to the same value; enumerated entries use their
// setting names, numeric entries plain decimal numbers.
TEST_F(ClapParameterListTest, ConvertsValuesAndTextsBothWays) {
    const TextCase kCases[] = {
        {3, 0, "Negative"}, {3, 2, "Positive"}, {5, 3, "Saw +"}, {22, 1, "Instrument"},
        {0, 16, "16"},      {12, 127, "127"},   {8, 0, "0"},     {2, 79, "79"},
    };
    for (const TextCase& c : kCases) {
        char text[256] = {};
        ASSERT_TRUE(list_.ValueToText(c.id, c.value, text, sizeof text)) << c.text;
        EXPECT_STREQ(text, c.text);
        double value = -1;
        ASSERT_TRUE(list_.TextToValue(c.id, c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    char text[256] = {};
    ASSERT_TRUE(list_.ValueToText(12, 64.9, text, sizeof text));  // stepped values are truncated
    EXPECT_STREQ(text, "64");
    ASSERT_TRUE(list_.ValueToText(5, 7.0, text, sizeof text));    // clamped into the range
    EXPECT_STREQ(text, "Saw +");
}

// Text stays "unchanged" through every ValueToText failure, and value stays -7 through each
// refused text for id 12, whose range is 1..127, so fractions, 128, non-numbers and trailing
// blanks all fail.
TEST_F(ClapParameterListTest, RefusesWhatItCannotConvert) {
    char text[256] = "unchanged";
    EXPECT_FALSE(list_.ValueToText(1, 0, text, sizeof text));       // a placeholder
    EXPECT_FALSE(list_.ValueToText(24, 0, text, sizeof text));
    EXPECT_FALSE(list_.ValueToText(12, std::nan(""), text, sizeof text));
    EXPECT_FALSE(list_.ValueToText(22, 1, text, 10));                 // "Instrument" needs 11 bytes
    EXPECT_FALSE(list_.ValueToText(12, 1, nullptr, 10));
    EXPECT_STREQ(text, "unchanged");
    for (const char* refused : {"", "Sine", "0.5", "128", "1e300", "nan", "64 ", "Triangle"}) {
        double value = -7;
        EXPECT_FALSE(list_.TextToValue(12, refused, value)) << refused;
        EXPECT_EQ(value, -7) << refused;
    }
    double value = -7;
    // Id 3 has three settings at positions 0..2, so a number past 2 is refused while a position
    // number is accepted besides the setting's name.
    EXPECT_FALSE(list_.TextToValue(3, "3", value));     // beyond the last listed position
    EXPECT_TRUE(list_.TextToValue(3, "2", value));      // a listed setting takes its position too
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(list_.TextToValue(1, "0", value));
    EXPECT_FALSE(list_.TextToValue(12, nullptr, value));
}

// SteppedValue truncates, then clamps into the entry's range: 64.99 becomes 64, -5 rises to id
// 12's minimum 1, 17 falls to the channel's maximum 16; NaN and placeholder id 4 are refused.
TEST_F(ClapParameterListTest, StepsHostValuesIntoTheRange) {
    const struct {
        clap::Id id;
        double host, stepped;
    } kCases[] = {{12, 64.99, 64}, {12, -5, 1}, {12, 1e9, 127}, {8, 0.5, 0}, {3, 1.7, 1}, {0, 17, 16}};
    for (const auto& c : kCases) {
        double value = -1;
        ASSERT_TRUE(list_.SteppedValue(c.id, c.host, value)) << c.id << " " << c.host;
        EXPECT_EQ(value, c.stepped) << c.id << " " << c.host;
    }
    double value = -1;
    EXPECT_FALSE(list_.SteppedValue(12, std::nan(""), value));
    EXPECT_FALSE(list_.SteppedValue(4, 0, value));
}

}  // namespace
