// The CLAP plugin's processing, through its C functions, as ratios measured in one run:
// - ProcessWithAllParametersAutomated: 2 x 1024 frames of 32-bit audio with a new value of
//   every one of the 19 parameters in each block, against memcpy of the same audio
//   (x_memcpy; the aim: at most 2). The two alternate in runs of blocks and count the time
//   this thread ran, so that other processes on a busy machine weigh on neither.
// - LongestCallDuringInit: an audio thread processes 256 frames at 48 kHz every 5.33 ms while
//   the editor (scripted, on the bench's thread) runs Init again and again; of_period is the
//   longest processing call as a share of that period (the aim: under 0.1). messages counts
//   the control changes that went out, to show that Init ran.
// - AutomationToMessageOffset: lone automation events at offsets across a block;
//   samples_late is the largest distance, in samples, from an event to its control change
//   (the aim: 0, the same offset).

#include "clap/ClapController.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSampleRate = 48000.0;

double ThreadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

const void* NoExtension(const clap::Host*, const char*) { return nullptr; }
void NoRequest(const clap::Host*) {}

const clap::Host kHost = {clap::kVersion, nullptr, "clap_bench", "", "", "1.0.0", &NoExtension,
                          &NoRequest,     &NoRequest, &NoRequest};

// The events of one block, in time order.
struct InputList {
    std::vector<clap::ParamValueEvent> events;
    clap::InputEvents list{this, &Size, &Get};

    static std::uint32_t Size(const clap::InputEvents* list) {
        return std::uint32_t(static_cast<const InputList*>(list->ctx)->events.size());
    }
    static const clap::EventHeader* Get(const clap::InputEvents* list, std::uint32_t index) {
        return &static_cast<const InputList*>(list->ctx)->events[index].header;
    }
};

// Keeps the MIDI events of one block; takes everything without allocating.
struct OutputList {
    std::array<clap::MidiEvent, 512> midi{};
    std::size_t midiCount = 0;
    std::size_t otherCount = 0;
    clap::OutputEvents list{this, &Push};

    static bool Push(const clap::OutputEvents* list, const clap::EventHeader* event) {
        auto& self = *static_cast<OutputList*>(list->ctx);
        if (event->type == clap::kEventMidi && self.midiCount < self.midi.size()) {
            std::memcpy(&self.midi[self.midiCount++], event, sizeof(clap::MidiEvent));
        } else {
            ++self.otherCount;
        }
        return true;
    }
    void Clear() { midiCount = otherCount = 0; }
};

clap::ParamValueEvent ParamValue(std::uint32_t time, clap::Id id, double value) {
    clap::ParamValueEvent event{};
    event.header = {sizeof event, time, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    event.paramId = id;
    event.noteId = -1;
    event.portIndex = event.channel = event.key = -1;
    event.value = value;
    return event;
}

// Stereo 32-bit buffers and the process record over them. The channels start on cache lines,
// as hosts give them, so that the heap's layout in one build or another splits no copy's lines.
struct Block {
    explicit Block(std::uint32_t frames)
        : in(2, std::vector<float>(frames + kLineFloats, 0.25f)), out(2, std::vector<float>(frames + kLineFloats)) {
        inPointers = {OnCacheLine(in[0], frames), OnCacheLine(in[1], frames)};
        outPointers = {OnCacheLine(out[0], frames), OnCacheLine(out[1], frames)};
        inBuffer.data32 = inPointers.data();
        inBuffer.channelCount = 2;
        outBuffer.data32 = outPointers.data();
        outBuffer.channelCount = 2;
        process.steadyTime = 0;
        process.framesCount = frames;
        process.audioInputs = &inBuffer;
        process.audioOutputs = &outBuffer;
        process.audioInputsCount = 1;
        process.audioOutputsCount = 1;
        process.inEvents = &input.list;
        process.outEvents = &output.list;
    }

    static constexpr std::size_t kLineFloats = 64 / sizeof(float);

    static float* OnCacheLine(std::vector<float>& channel, std::uint32_t frames) {
        void* start = channel.data();
        std::size_t room = channel.size() * sizeof(float);
        return static_cast<float*>(std::align(64, frames * sizeof(float), start, room));
    }

    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::array<float*, 2> inPointers{};
    std::array<float*, 2> outPointers{};
    clap::AudioBuffer inBuffer{};
    clap::AudioBuffer outBuffer{};
    InputList input;
    OutputList output;
    clap::Process process{};
};

std::unique_ptr<ClapController> MakeProcessingController() {
    auto controller = std::make_unique<ClapController>(&kHost);
    controller->Init();
    controller->Activate(kSampleRate);
    controller->StartProcessing();
    return controller;
}

// Every announced parameter, a new value each block: two values apart from each other within
// every range.
std::vector<clap::ParamValueEvent> AutomationOfAll(const ClapController& controller, int block) {
    std::vector<clap::ParamValueEvent> events;
    const ClapParameterList& parameters = controller.Parameters();
    for (std::uint32_t position = 0; position < parameters.Count(); ++position) {
        clap::ParamInfo info{};
        parameters.Info(position, info);
        const double value = block % 2 == 0 ? info.minValue : info.maxValue;
        events.push_back(ParamValue(position * 40, info.id, value));
    }
    return events;
}

void ProcessWithAllParametersAutomated(benchmark::State& state) {
    constexpr std::uint32_t kFrames = 1024;
    constexpr int kBlocksPerRun = 256;
    auto controller = MakeProcessingController();
    Block block(kFrames);
    std::array<InputList, 2> automation;
    automation[0].events = AutomationOfAll(*controller, 0);
    automation[1].events = AutomationOfAll(*controller, 1);
    int blockNumber = 0;
    double pluginNs = 0.0;
    double copyNs = 0.0;
    for (auto _ : state) {
        const double pluginStart = ThreadNanoseconds();
        for (int i = 0; i < kBlocksPerRun; ++i) {
            block.process.inEvents = &automation[std::size_t(blockNumber++ % 2)].list;
            block.output.Clear();
            benchmark::DoNotOptimize(controller->Process(block.process));
        }
        // The size as the plugin sees it, from the process record: with a constant the compiler
        // would put a copy loop of its own here instead of the C library's memcpy.
        const std::size_t bytes = block.process.framesCount * sizeof(float);
        const double copyStart = ThreadNanoseconds();
        for (int i = 0; i < kBlocksPerRun; ++i) {
            for (int channel = 0; channel < 2; ++channel) {
                std::memcpy(block.outPointers[std::size_t(channel)], block.inPointers[std::size_t(channel)], bytes);
            }
            benchmark::ClobberMemory();
        }
        copyNs += ThreadNanoseconds() - copyStart;
        pluginNs += copyStart - pluginStart;
    }
    const double blocks = double(state.iterations()) * kBlocksPerRun;
    state.counters["process_ns"] = pluginNs / blocks;
    state.counters["memcpy_ns"] = copyNs / blocks;
    state.counters["x_memcpy"] = pluginNs / copyNs;
    state.counters["midi_per_block"] = double(block.output.midiCount);
}
BENCHMARK(ProcessWithAllParametersAutomated);

void LongestCallDuringInit(benchmark::State& state) {
    constexpr std::uint32_t kFrames = 256;
    constexpr auto kPeriod = std::chrono::nanoseconds(5'333'333);
    constexpr int kInits = 20;
    const std::string settings = std::filesystem::temp_directory_path() / "clap_bench_settings";
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    for (auto _ : state) {
        auto controller = MakeProcessingController();
        IGraphics& graphics = controller->Graphics();
        auto owned = std::make_unique<platform::ScriptedWindowServices>(graphics);
        platform::ScriptedWindowServices& window = *owned;
        graphics.UseWindowServices(std::move(owned));
        clap::Window parent{};
        parent.api = ClapController::WindowApi();
        parent.ptr = reinterpret_cast<void*>(std::uintptr_t(1));
        controller->GuiCreate(parent.api, false);
        controller->GuiSetParent(&parent);
        const IBounds menu = graphics.ControlAt(1)->Bounds();

        std::atomic<bool> stop{false};
        std::atomic<long long> longestNs{0};
        std::atomic<int> messages{0};
        std::thread audio([&] {
            Block block(kFrames);
            auto next = Clock::now();
            while (!stop) {
                block.output.Clear();
                const auto start = Clock::now();
                controller->Process(block.process);
                const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
                longestNs = std::max(longestNs.load(), ns);
                messages += int(block.output.midiCount);
                next += kPeriod;
                std::this_thread::sleep_until(next);
            }
        });
        for (int i = 0; i < kInits; ++i) {
            window.ChooseMenuItem("Init Controller State");
            window.Click(menu.left + 5, menu.top + 5);
            window.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        stop = true;
        audio.join();
        controller->GuiDestroy();
        state.counters["longest_ms"] = double(longestNs.load()) / 1e6;
        state.counters["of_period"] = double(longestNs.load()) / double(kPeriod.count());
        state.counters["messages"] = messages.load();
    }
    std::filesystem::remove_all(settings);
}
BENCHMARK(LongestCallDuringInit)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void AutomationToMessageOffset(benchmark::State& state) {
    constexpr std::uint32_t kFrames = 512;
    auto controller = MakeProcessingController();
    Block block(kFrames);
    const ClapAutomationTable table(controller->Core().Parameters(), controller->Core().Bindings());
    std::int64_t samplesLate = 0;
    int blockNumber = 0;
    for (auto _ : state) {
        block.input.events.clear();
        // One event per setting (not the channel), each block a new value: every setting's
        // messages lie a block (more than 1 ms) apart.
        const ClapParameterList& parameters = controller->Parameters();
        for (std::uint32_t position = 1; position < parameters.Count(); ++position) {
            clap::ParamInfo info{};
            parameters.Info(position, info);
            const double value = blockNumber % 2 == 0 ? info.minValue : info.maxValue;
            block.input.events.push_back(ParamValue(position * 25 + std::uint32_t(blockNumber % 16), info.id, value));
        }
        std::sort(block.input.events.begin(), block.input.events.end(),
                  [](const auto& a, const auto& b) { return a.header.time < b.header.time; });
        block.output.Clear();
        controller->Process(block.process);
        for (const clap::ParamValueEvent& event : block.input.events) {
            const int controllerNumber = table.ControllerOf(int(event.paramId));
            for (std::size_t i = 0; i < block.output.midiCount; ++i) {
                const clap::MidiEvent& midi = block.output.midi[i];
                if (midi.data[1] == controllerNumber) {
                    samplesLate = std::max<std::int64_t>(samplesLate, std::int64_t(midi.header.time) - event.header.time);
                }
            }
        }
        ++blockNumber;
    }
    state.counters["samples_late"] = double(samplesLate);
}
BENCHMARK(AutomationToMessageOffset);

}  // namespace

BENCHMARK_MAIN();
