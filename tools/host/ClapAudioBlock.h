#pragma once

#include "clap/ClapInterface.h"

#include <cstdint>
#include <string>
#include <vector>

// One stereo block for a CLAP plugin's process call: input filled with a pattern that holds
// -0, denormals and large values, output with a different one, in 32 or 64 bits, in place (the
// same buffers as input and output) or not. After the call, PassedThrough says whether the
// output is the input bit for bit.
class ClapAudioBlock {
public:
    enum class Mode { kFloat, kDouble, kInPlace };

    static bool ParseMode(const std::string& word, Mode& mode);

    ClapAudioBlock(Mode mode, std::uint32_t frames);
    // Fills `process` with the buffers, the frame count and the given event lists.
    void Fill(clap::Process& process, const clap::InputEvents* in, const clap::OutputEvents* out);
    bool PassedThrough() const;

private:
    static constexpr int kChannels = 2;

    Mode mode_;
    std::uint32_t frames_;
    std::vector<float> floats_[2 * kChannels];  // inputs, then outputs
    std::vector<double> doubles_[2 * kChannels];
    float* floatPointers_[2 * kChannels] = {};
    double* doublePointers_[2 * kChannels] = {};
    clap::AudioBuffer input_{};
    clap::AudioBuffer output_{};
};
