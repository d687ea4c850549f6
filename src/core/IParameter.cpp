/*
 * Converts a setting between its natural value and the normalized 0..1 position, and gives its
 * display text. Define fixes the range, step and shape; ApplyNormalized and NormalizedOf are
 * inverse curves through shape; the text calls consult the list that AddValueText fills.
 */
#include "core/IParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

std::int32_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void CopyText(char* destination, std::size_t capacity, const char* text) {
    if (capacity == 0) return;
    // strnlen stops at capacity - 1, so a long source is cut with room left for the zero; null
    // text gives an empty string.
    const std::size_t length = text ? strnlen(text, capacity - 1) : 0;
    if (length) std::memcpy(destination, text, length);
    destination[length] = '\0';
}

void IParameter::Define(const char* newName, double newDefault, double newMin, double newMax,
                        double newStep, const char* newLabel, const char* newGroup,
                        double newShape) {
    // A kind already set is kept; only an unset kind becomes real.
    if (kind == kKindNone) kind = kKindReal;
    CopyText(name, sizeof name, newName);
    CopyText(label, sizeof label, newLabel);
    CopyText(group, sizeof group, newGroup);
    min = newMin;
    value = defaultValue = newDefault;
    step = newStep;
    // The range is widened to at least one step, so a positive step keeps max - min above zero for
    // NormalizedOf.
    max = std::max(newMax, min + step);
    displayPrecision = 0;
    // Counts the step's decimal places, at most 6: step 0.25 gives 0.25, 2.5, 25, so precision 2.
    for (double s = step; displayPrecision < 6 && s != std::floor(s); s *= 10.0) {
        ++displayPrecision;
    }
    // Zero keeps the previous shape; a zero exponent would map every position to min.
    if (newShape != 0.0) shape = newShape;
}

void IParameter::AddValueText(std::int32_t textValue, const char* text) {
    ValueText entry{textValue, {}};
    CopyText(entry.text, sizeof entry.text, text);
    valueTexts.push_back(entry);
}

double IParameter::FromNormalized(double x) const {
    return std::pow(x, shape) * (max - min) + min;
}

void IParameter::ApplyNormalized(double x) {
    // A position outside 0..1, or none, is the nearest end: the value stays in its range.
    x = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    double v = FromNormalized(x);
    // Non-real kinds snap to the nearest multiple of step: step 1, v 2.6 gives floor(3.1) = 3.
    if (kind != kKindReal) v = std::floor(v / step + 0.5) * step;
    value = std::min(v, max);
}

double IParameter::NormalizedOf(double v) const {
    v = v < min ? min : std::min(v, max);
    // Range 0..10, shape 2, value 2.5 gives sqrt(0.25) = 0.5; FromNormalized(0.5) gives 0.25 * 10
    // = 2.5 back.
    return std::pow((v - min) / (max - min), 1.0 / shape);
}

void IParameter::FormatValue(double v, bool isNormalized, bool useValueTexts,
                             char (&out)[kParameterTextSize]) const {
    if (isNormalized) v = FromNormalized(v);
    if (useValueTexts) {
        const std::int32_t position = TruncateToInt(v);
        for (const ValueText& entry : valueTexts) {
            if (entry.value != position) continue;
            if (entry.text[0]) {
                CopyText(out, sizeof out, entry.text);
                return;
            }
            // Only the first entry with this position counts; an empty text there falls back to
            // the number.
            break;
        }
    }
    if (displayPrecision == 0) {
        std::snprintf(out, sizeof out, "%d", TruncateToInt(v));
    } else {
        std::snprintf(out, sizeof out, "%.*f", int(displayPrecision), v);
    }
}

const char* IParameter::DisplayLabelOf(double shown) const {
    const std::int32_t position = TruncateToInt(shown);
    for (const ValueText& entry : valueTexts) {
        if (entry.value == position && entry.text[0]) return "";
    }
    return label;
}

bool IParameter::LookupValueText(const char* text, double& found) const {
    for (const ValueText& entry : valueTexts) {
        // The first exact, case-sensitive match wins; on a miss `found` is untouched.
        if (std::strcmp(entry.text, text) == 0) {
            found = entry.value;
            return true;
        }
    }
    return false;
}

double IParameter::DefaultInRange() const {
    return defaultValue < min ? min : std::min(defaultValue, max);
}
