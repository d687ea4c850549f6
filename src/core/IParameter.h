#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum ParameterKind : std::int32_t {
    kKindNone = 0,
    kKindBoolean = 1,
    kKindInteger = 2,
    kKindEnumerated = 3,
    kKindReal = 4,
};

// Where a parameter change came from; decides whether a change is sent to the instrument.
enum ParamChangeSource : std::int32_t {
    kChangeFromHost = 0,
    kChangeFromRestore = 1,
    kChangeFromEditor = 2,
    kChangeForced = 3,
};

constexpr std::size_t kParameterTextSize = 32;  // 31 bytes of text and the terminating zero

struct ValueText {
    std::int32_t value;
    char text[kParameterTextSize];
};

// Truncates toward zero like a cast, but gives 0 for NaN and the nearest bound for values
// outside the 32-bit range instead of undefined behaviour.
std::int32_t TruncateToInt(double value);

// One setting of the plugin: its value in natural units (a number, or a list position),
// its range and the texts it is shown with. Editor controls and program files work with
// the normalized position 0..1 that the operations below convert to and from.
class IParameter {
public:
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
    double shape = 1.0;
    double defaultValue = 0.0;
    ParameterKind kind = kKindNone;
    std::int32_t displayPrecision = 0;
    char name[kParameterTextSize] = {};
    char label[kParameterTextSize] = {};
    char group[kParameterTextSize] = {};
    std::vector<ValueText> valueTexts;

    // Texts longer than 31 bytes are cut.
    void Define(const char* name, double defaultValue, double min, double max, double step,
                const char* label, const char* group, double shape);
    void AddValueText(std::int32_t value, const char* text);

    void ApplyNormalized(double x);
    double NormalizedOf(double v) const;
    double FromNormalized(double x) const;  // shape and range applied, no step rounding

    // Writes the display text of v into `out` (at most 31 bytes and a zero).
    void FormatValue(double v, bool isNormalized, bool useValueTexts,
                     char (&out)[kParameterTextSize]) const;
    const char* DisplayLabel() const { return DisplayLabelOf(value); }
    // The label shown beside `shown` (the editor's own copy of the value).
    const char* DisplayLabelOf(double shown) const;
    bool LookupValueText(const char* text, double& found) const;
    double DefaultInRange() const;
};

// Copies at most `capacity - 1` bytes of `text` and always terminates.
void CopyText(char* destination, std::size_t capacity, const char* text);
