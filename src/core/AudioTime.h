#pragma once

#include <cmath>
#include <cstdint>

// One millisecond of audio in whole samples, rounded up so that messages spaced by it are
// never closer than 1 ms. A rate that is not a positive number counts as 48 kHz.
inline std::int64_t SamplesPerMillisecond(double sampleRate) {
    constexpr double kFallbackRate = 48000.0;
    constexpr double kHighestRate = 1.0e7;
    if (!(sampleRate > 0.0)) sampleRate = kFallbackRate;
    if (sampleRate > kHighestRate) sampleRate = kHighestRate;
    const double samples = std::ceil(sampleRate / 1000.0);
    return samples < 1.0 ? 1 : std::int64_t(samples);
}
