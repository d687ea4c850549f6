// Costs of the module's paths as a host sees them: the processing callbacks against a plain
// memcpy of the same bytes (both measured in the same benchmark, reported as the counter
// x_memcpy), one control change from the editor to the host callback returning (against the
// 0.96 ms a 3-byte message takes on a MIDI cable, counter of_midi_cable), and an
// instantiate-and-close as a host's plugin scan does it.

#include "vst2/EntryPoint.h"
#include "vst2/VstInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr vst::VstInt32 kLargestBlock = 4096;
constexpr double kMidiCableMessageNs = 960'000.0;
constexpr int kFrequencyIndex = 12;

long midiMessagesReceived = 0;

vst::VstIntPtr BenchHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
    switch (opcode) {
        case vst::audioMasterVersion: return 2400;
        case vst::audioMasterWantMidi: return 1;
        case vst::audioMasterProcessEvents: ++midiMessagesReceived; return 1;
        default: return 0;
    }
}

vst::VstIntPtr Dispatch(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index = 0,
                        vst::VstIntPtr value = 0) {
    return effect->dispatcher(effect, opcode, index, value, nullptr, 0.0f);
}

// An instance set up as a host leaves it before processing starts.
class RunningEffect {
public:
    RunningEffect() : effect_(CreateMorvaneEffect(&BenchHost)) {
        Dispatch(effect_, vst::effOpen);
        Dispatch(effect_, vst::effSetBlockSize, 0, kLargestBlock);
        Dispatch(effect_, vst::effMainsChanged, 0, 1);
    }
    ~RunningEffect() {
        Dispatch(effect_, vst::effMainsChanged, 0, 0);
        Dispatch(effect_, vst::effClose);
    }
    RunningEffect(const RunningEffect&) = delete;
    RunningEffect& operator=(const RunningEffect&) = delete;
    vst::AEffect* operator->() const { return effect_; }
    vst::AEffect* get() const { return effect_; }

private:
    vst::AEffect* effect_;
};

template <typename Sample>
struct StereoBlock {
    std::vector<Sample> samples[kChannels];
    Sample* pointers[kChannels];

    StereoBlock(vst::VstInt32 frames, Sample start) {
        for (int channel = 0; channel < kChannels; ++channel) {
            samples[channel].assign(static_cast<std::size_t>(frames), start);
            for (std::size_t n = 0; n < samples[channel].size(); ++n) samples[channel][n] += static_cast<Sample>(n % 64) / 64;
            pointers[channel] = samples[channel].data();
        }
    }
};

// Runs the module's callback for the benchmark's iterations, then copies the same bytes with
// memcpy as many times, and reports how many memcpys one call costs.
template <typename Sample, typename Process>
void ProcessAgainstMemcpy(benchmark::State& state, Process process) {
    using Clock = std::chrono::steady_clock;
    const auto frames = static_cast<vst::VstInt32>(state.range(0));
    RunningEffect effect;
    StereoBlock<Sample> inputs(frames, Sample(0.25));
    StereoBlock<Sample> outputs(frames, Sample(0));

    const auto moduleStart = Clock::now();
    for (auto _ : state) {
        process(effect.get(), inputs.pointers, outputs.pointers, frames);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> moduleTime = Clock::now() - moduleStart;

    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(Sample);
    const auto copyStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        for (int channel = 0; channel < kChannels; ++channel) std::memcpy(outputs.pointers[channel], inputs.pointers[channel], bytes);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> copyTime = Clock::now() - copyStart;

    state.counters["memcpy_ns"] = copyTime.count() / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = moduleTime.count() / copyTime.count();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes) * kChannels);
}

void ProcessDoubleReplacing(benchmark::State& state) {
    ProcessAgainstMemcpy<double>(state, [](vst::AEffect* effect, double** in, double** out, vst::VstInt32 frames) {
        effect->processDoubleReplacing(effect, in, out, frames);
    });
}
BENCHMARK(ProcessDoubleReplacing)->Arg(64)->Arg(1024)->Arg(kLargestBlock);

void ProcessReplacing(benchmark::State& state) {
    ProcessAgainstMemcpy<float>(state, [](vst::AEffect* effect, float** in, float** out, vst::VstInt32 frames) {
        effect->processReplacing(effect, in, out, frames);
    });
}
BENCHMARK(ProcessReplacing)->Arg(64)->Arg(1024)->Arg(kLargestBlock);

// Alternates between two positions so that every change yields a control-change message.
void EditorChangeToHost(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    RunningEffect effect;
    midiMessagesReceived = 0;
    bool high = false;
    const auto start = Clock::now();
    for (auto _ : state) {
        high = !high;
        MakeEditorChange(effect.get(), kFrequencyIndex, high ? 0.75 : 0.25);
    }
    const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    if (midiMessagesReceived != static_cast<long>(state.iterations())) {
        state.SkipWithError("not every editor change reached the host as one MIDI message");
        return;
    }
    state.counters["of_midi_cable"] = elapsed.count() / static_cast<double>(state.iterations()) / kMidiCableMessageNs;
}
BENCHMARK(EditorChangeToHost);

void InstantiateAndClose(benchmark::State& state) {
    for (auto _ : state) {
        vst::AEffect* effect = CreateMorvaneEffect(&BenchHost);
        if (effect == nullptr) {
            state.SkipWithError("CreateMorvaneEffect returned null");
            return;
        }
        Dispatch(effect, vst::effClose);
    }
}
BENCHMARK(InstantiateAndClose);

}  // namespace

BENCHMARK_MAIN();
