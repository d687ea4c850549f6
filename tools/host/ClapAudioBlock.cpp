/*
 * Builds the stereo buffers for one CLAP process call and checks them afterwards. The constructor
 * fills the input half of each array with Pattern and the output half with a ramp from 12345,
 * keeping float and double copies. Fill points a clap::Process at either the float or the double
 * set, and PassedThrough compares the output set with Pattern bit for bit.
 */
#include "ClapAudioBlock.h"

#include <cstring>
#include <limits>

namespace {

// Cycles through four kinds of sample by (frame + channel) % 4, so the two channels run one step
// apart: frame 0 gives -0 on channel 0 and one float denormal on channel 1, and frame 2 on channel
// 0 gives 0.25 - 2/7.
double Pattern(std::uint32_t frame, int channel) {
    switch ((frame + std::uint32_t(channel)) % 4) {
        case 0: return -0.0;
        case 1: return std::numeric_limits<float>::denorm_min() * double(frame + 1);
        case 2: return 0.25 * double(channel + 1) - double(frame) / 7.0;
        default: return 1.0e6 + double(frame);
    }
}

}  // namespace

// Leaves `mode` untouched when the word is none of the three.
bool ClapAudioBlock::ParseMode(const std::string& word, Mode& mode) {
    if (word == "float") mode = Mode::kFloat;
    else if (word == "double") mode = Mode::kDouble;
    else if (word == "in-place") mode = Mode::kInPlace;
    else return false;
    return true;
}

ClapAudioBlock::ClapAudioBlock(Mode mode, std::uint32_t frames) : mode_(mode), frames_(frames) {
    for (int buffer = 0; buffer < 2 * kChannels; ++buffer) {
        const int channel = buffer % kChannels;
        const bool isOutput = buffer >= kChannels;
        floats_[buffer].resize(frames);
        doubles_[buffer].resize(frames);
        for (std::uint32_t frame = 0; frame < frames; ++frame) {
            // In the two separate-buffer modes the output ramp never equals the pattern, so output
            // the plugin leaves unwritten fails PassedThrough.
            const double value = isOutput ? 12345.0 + frame : Pattern(frame, channel);
            floats_[buffer][frame] = float(value);
            doubles_[buffer][frame] = value;
        }
        floatPointers_[buffer] = floats_[buffer].data();
        doublePointers_[buffer] = doubles_[buffer].data();
    }
}

void ClapAudioBlock::Fill(clap::Process& process, const clap::InputEvents* in, const clap::OutputEvents* out) {
    const bool wide = mode_ == Mode::kDouble;
    // In place, the outputs start at index 0 and so are the very input buffers.
    const int firstOutput = mode_ == Mode::kInPlace ? 0 : kChannels;
    input_ = {};
    output_ = {};
    input_.channelCount = output_.channelCount = kChannels;
    if (wide) {
        input_.data64 = doublePointers_;
        output_.data64 = doublePointers_ + firstOutput;
    } else {
        input_.data32 = floatPointers_;
        output_.data32 = floatPointers_ + firstOutput;
    }
    // `process` ends up pointing at input_ and output_ inside this object, which must therefore
    // outlive the call.
    process = {};
    process.steadyTime = -1;
    process.framesCount = frames_;
    process.audioInputs = &input_;
    process.audioOutputs = &output_;
    process.audioInputsCount = 1;
    process.audioOutputsCount = 1;
    process.inEvents = in;
    process.outEvents = out;
}

bool ClapAudioBlock::PassedThrough() const {
    const int firstOutput = mode_ == Mode::kInPlace ? 0 : kChannels;
    for (int channel = 0; channel < kChannels; ++channel) {
        for (std::uint32_t frame = 0; frame < frames_; ++frame) {
            const double expected = Pattern(frame, channel);
            if (mode_ == Mode::kDouble) {
                // memcmp rather than == so that -0 against +0, or a denormal flushed to zero,
                // counts as a change.
                if (std::memcmp(&doubles_[firstOutput + channel][frame], &expected, sizeof expected) != 0) return false;
            } else {
                // Narrowed the same way the constructor stored it, so an untouched float passes.
                const float narrow = float(expected);
                if (std::memcmp(&floats_[firstOutput + channel][frame], &narrow, sizeof narrow) != 0) return false;
            }
        }
    }
    return true;
}
