/*
 * Checks a processing callback for exact pass-through. Run builds four stereo buffer sets from
 * fixed formulas: untouched inputs, the inputs handed to the callback, outputs pre-filled with a
 * marker value, and the expected outputs, which in accumulate mode are the marker plus the input.
 * It calls the callback once, then compares outputs and inputs sample by sample; the first
 * mismatch prints a FAIL line, and otherwise one success line is printed.
 */
#include "PassThroughCheck.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kChannels = 2;

// Values exact in float and double alike, different on each channel and frame.
double InputSample(int channel, vst::VstInt32 frame) {
    // Numerators run from -99 to 99 over 128, so every value lies in (-1, 1) and is exact in
    // float; frame 0 gives -99/128 = -0.7734375 on channel 1 and 2/128 = 0.015625 on channel 2.
    return static_cast<double>((frame * 37 + channel * 101) % 199 - 99) / 128.0;
}

// What the outputs hold before the call: a value no input sample has.
double PriorOutputSample(int /*channel*/, vst::VstInt32 frame) {
    // Gives 999.625 to 1000.375 in steps of 0.125, far from any input, so a callback that leaves
    // its outputs alone fails; both channels get the same values.
    return 0.125 * static_cast<double>(frame % 7 - 3) + 1000.0;
}

template <typename Sample>
struct StereoBuffers {
    std::vector<Sample> samples[kChannels];
    // Set once, after the resize, so the vectors must not be resized afterwards.
    Sample* pointers[kChannels];

    StereoBuffers(vst::VstInt32 frames, double (*valueAt)(int, vst::VstInt32)) {
        for (int channel = 0; channel < kChannels; ++channel) {
            samples[channel].resize(static_cast<std::size_t>(frames));
            for (vst::VstInt32 frame = 0; frame < frames; ++frame) {
                samples[channel][static_cast<std::size_t>(frame)] = static_cast<Sample>(valueAt(channel, frame));
            }
            pointers[channel] = samples[channel].data();
        }
    }
};

const char* ModeName(ProcessMode mode) {
    switch (mode) {
        case ProcessMode::kFloat: return "float";
        case ProcessMode::kDouble: return "double";
        case ProcessMode::kAccumulate: return "accumulate";
    }
    return "?";
}

template <typename Sample>
bool Compare(const char* what, const StereoBuffers<Sample>& actual, const StereoBuffers<Sample>& expected,
             ProcessMode mode, vst::VstInt32 frames) {
    for (int channel = 0; channel < kChannels; ++channel) {
        for (vst::VstInt32 frame = 0; frame < frames; ++frame) {
            const auto at = static_cast<std::size_t>(frame);
            // Exact comparison is meant: inputs, markers and their sums are all exact in float.
            if (actual.samples[channel][at] != expected.samples[channel][at]) {
                std::printf("process %s %d: FAIL %s channel %d frame %d: expected %.9g, got %.9g\n",
                            ModeName(mode), frames, what, channel + 1, frame,
                            static_cast<double>(expected.samples[channel][at]),
                            static_cast<double>(actual.samples[channel][at]));
                return false;
            }
        }
    }
    return true;
}

template <typename Sample, typename Callback>
bool Run(vst::AEffect& effect, Callback callback, ProcessMode mode, vst::VstInt32 frames) {
    const StereoBuffers<Sample> original(frames, InputSample);
    StereoBuffers<Sample> inputs(frames, InputSample);
    StereoBuffers<Sample> outputs(frames, PriorOutputSample);
    StereoBuffers<Sample> expected(frames, InputSample);
    if (mode == ProcessMode::kAccumulate) {
        const StereoBuffers<Sample> prior(frames, PriorOutputSample);
        for (int channel = 0; channel < kChannels; ++channel) {
            for (std::size_t at = 0; at < expected.samples[channel].size(); ++at) {
                // Summed in double then cast; 1000.375 - 0.7734375 = 999.6015625 needs about 17
                // significant bits, so the float result is exact too.
                expected.samples[channel][at] = static_cast<Sample>(prior.samples[channel][at] + expected.samples[channel][at]);
            }
        }
    }
    callback(&effect, inputs.pointers, outputs.pointers, frames);
    if (!Compare("output", outputs, expected, mode, frames)) return false;
    // Catches callbacks that write into their input buffers.
    if (!Compare("input", inputs, original, mode, frames)) return false;
    std::printf("process %s %d: %s\n", ModeName(mode), frames,
                mode == ProcessMode::kAccumulate ? "outputs equal their prior values plus the inputs"
                                                 : "outputs equal inputs");
    return true;
}

}  // namespace

bool ParseProcessMode(const std::string& word, ProcessMode& mode) {
    if (word == "float") mode = ProcessMode::kFloat;
    else if (word == "double") mode = ProcessMode::kDouble;
    else if (word == "accumulate") mode = ProcessMode::kAccumulate;
    else return false;
    return true;
}

bool CheckPassThrough(vst::AEffect& effect, ProcessMode mode, vst::VstInt32 frames) {
    const auto callbackMissing = [&](const char* name) {
        std::printf("process %s %d: FAIL the effect has no %s callback\n", ModeName(mode), frames, name);
        return false;
    };
    switch (mode) {
        case ProcessMode::kFloat:
            if (effect.processReplacing == nullptr) return callbackMissing("processReplacing");
            return Run<float>(effect, effect.processReplacing, mode, frames);
        case ProcessMode::kDouble:
            if (effect.processDoubleReplacing == nullptr) return callbackMissing("processDoubleReplacing");
            return Run<double>(effect, effect.processDoubleReplacing, mode, frames);
        case ProcessMode::kAccumulate:
            if (effect.process == nullptr) return callbackMissing("process");
            // The accumulating callback takes float buffers, like processReplacing.
            return Run<float>(effect, effect.process, mode, frames);
    }
    // Reached only for a mode outside the enum's values.
    return false;
}
