/*
 * Checks IParameter's rules. Define fixes up the range, the display precision, the texts and the
 * shape. ApplyNormalized and NormalizedOf convert between positions and values, with rounding and
 * clamping. FormatValue, DisplayLabel and LookupValueText handle the text side, and TruncateToInt
 * is checked on its own. The Integer and Enumerated helpers set the kind first and then call
 * Define, and Format renders one value into a buffer of kParameterTextSize.
 */
#include "core/IParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

IParameter Integer(double min, double max, double defaultValue) {
    IParameter parameter;
    parameter.kind = kKindInteger;
    parameter.Define("Level", defaultValue, min, max, 1, "", "Group", 1);
    return parameter;
}

IParameter Enumerated(std::initializer_list<const char*> texts, double defaultValue) {
    IParameter parameter;
    parameter.kind = kKindEnumerated;
    // The range is 0 to count - 1, so each position from 0 upward gets exactly one text.
    parameter.Define("Mode", defaultValue, 0, double(texts.size() - 1), 1, "", "Group", 1);
    int position = 0;
    for (const char* text : texts) parameter.AddValueText(position++, text);
    return parameter;
}

std::string Format(const IParameter& parameter, double value, bool normalized = false) {
    char text[kParameterTextSize];
    parameter.FormatValue(value, normalized, true, text);
    return text;
}

TEST(ParameterDefine, RaisesMaximumToOneStepAboveMinimum) {
    IParameter parameter;
    // min 5, max 2 and step 1: the maximum is raised to 5 + 1 = 6, and a parameter whose kind was
    // never set comes out as real.
    parameter.Define("x", 0, 5, 2, 1, "", "", 1);
    EXPECT_EQ(parameter.max, 6);
    EXPECT_EQ(parameter.kind, kKindReal);
}

TEST(ParameterDefine, PrecisionFollowsTheStep) {
    const struct {
        double step;
        int precision;
    } cases[] = {{1, 0}, {0.25, 2}, {0.5, 1}, {0.000000001, 6}};
    for (const auto& c : cases) {
        IParameter parameter;
        parameter.Define("x", 0, 0, 10, c.step, "", "", 1);
        EXPECT_EQ(parameter.displayPrecision, c.precision) << c.step;
    }
}

TEST(ParameterDefine, KeepsDefaultBelowMinimumAsValue) {
    // A default of 0 below the minimum of 1 stays as the value and is formatted as "0", while
    // DefaultInRange clamps it to 1.
    const IParameter parameter = Integer(1, 127, 0);
    EXPECT_EQ(parameter.value, 0);
    EXPECT_EQ(parameter.DefaultInRange(), 1);
    EXPECT_EQ(Format(parameter, parameter.value), "0");
}

TEST(ParameterDefine, CutsOverlongTextsAndKeepsThemTerminated) {
    IParameter parameter;
    const std::string longName(80, 'n');
    // The 80-character name and label are cut to 31 characters, a null group becomes empty, and a
    // shape of 0 becomes 1.
    parameter.Define(longName.c_str(), 0, 0, 1, 1, longName.c_str(), nullptr, 0);
    EXPECT_EQ(std::string(parameter.name), longName.substr(0, 31));
    EXPECT_EQ(std::string(parameter.label), longName.substr(0, 31));
    EXPECT_EQ(std::string(parameter.group), "");
    EXPECT_EQ(parameter.shape, 1);
}

TEST(ParameterNormalized, AppliesRoundingHalvesUpAndKeepsToTheRange) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // For the range 1..127 the value is 1 + position × 126, rounded half up: 0.3 gives 38.8, so
    // 39; 0.25 gives 32.5, so 33. Positions outside 0..1 clamp, and NaN gives the minimum.
    const struct {
        double position;
        double value;
    } cases[] = {{0, 1},         {1, 127},         {0.5, 64}, {0.3, 39}, {0.25, 33}, {1.5, 127}, {-1, 1},
                 {-kInfinity, 1}, {kInfinity, 127}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const auto& c : cases) {
        IParameter parameter = Integer(1, 127, 64);
        parameter.ApplyNormalized(c.position);
        EXPECT_EQ(parameter.value, c.value) << c.position;
    }
}

TEST(ParameterNormalized, RealParametersAreNotRounded) {
    IParameter parameter;
    parameter.Define("x", 0, 0, 10, 1, "", "", 1);
    // 0 + 0.33 × 10 = 3.3; a step of 1 causes no rounding on a real parameter.
    parameter.ApplyNormalized(0.33);
    EXPECT_DOUBLE_EQ(parameter.value, 3.3);
}

TEST(ParameterNormalized, PositionOfAValueIsClampedToTheRange) {
    const IParameter parameter = Integer(1, 127, 64);
    // (64 - 1) / 126 = 0.5; values outside the range clamp to 0 or 1.
    EXPECT_EQ(parameter.NormalizedOf(-5), 0);
    EXPECT_EQ(parameter.NormalizedOf(500), 1);
    EXPECT_DOUBLE_EQ(parameter.NormalizedOf(64), 0.5);
}

TEST(ParameterText, FormatsNumbersByTruncationAndListsByText) {
    const IParameter integer = Integer(1, 127, 64);
    // Truncation goes toward zero (2.9 gives 2, -0.5 gives 0), NaN prints 0, and a normalized 0.5
    // is first turned into 64.
    EXPECT_EQ(Format(integer, 2.9), "2");
    EXPECT_EQ(Format(integer, -0.5), "0");
    EXPECT_EQ(Format(integer, 0.5, true), "64");
    EXPECT_EQ(Format(integer, std::numeric_limits<double>::quiet_NaN()), "0");

    const IParameter list = Enumerated({"Negative", "Off", "Positive"}, 1);
    EXPECT_EQ(Format(list, 1), "Off");
    // Position 7 has no text, so the number is printed.
    EXPECT_EQ(Format(list, 7), "7");

    IParameter fractional;
    fractional.Define("x", 0, 0, 10, 0.25, "", "", 1);
    // Step 0.25 sets a precision of 2 decimals.
    EXPECT_EQ(Format(fractional, 2.5), "2.50");
}

TEST(ParameterText, LabelIsHiddenOnlyBehindAValueText) {
    IParameter parameter = Integer(0, 10, 3);
    // Redefining with the label "dB" keeps the kind set by Integer; the value text added at 3
    // hides the label only while the value is 3.
    parameter.Define("Gain", 3, 0, 10, 1, "dB", "", 1);
    EXPECT_STREQ(parameter.DisplayLabel(), "dB");
    parameter.AddValueText(3, "Unity");
    EXPECT_STREQ(parameter.DisplayLabel(), "");
    parameter.value = 4;
    EXPECT_STREQ(parameter.DisplayLabel(), "dB");
}

TEST(ParameterText, LookupIsExactAndCaseSensitive) {
    const IParameter list = Enumerated({"Negative", "Off", "Positive"}, 1);
    double value = -7;
    // A failed lookup leaves the output untouched at -7.
    EXPECT_FALSE(list.LookupValueText("off", value));
    EXPECT_EQ(value, -7);
    EXPECT_TRUE(list.LookupValueText("Positive", value));
    EXPECT_EQ(value, 2);
}

TEST(TruncateToInt, IsSafeForValuesNoIntegerHolds) {
    // Truncates toward zero, maps NaN to 0 and saturates at the int32 limits.
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncateToInt(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TruncateToInt(-1e300), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
