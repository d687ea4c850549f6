// The application and the panel that follows the instrument: from the start of the
// application to its window painted for the first time (counter of_timer_period against the
// 8 ms redraw timer), and from a control change arriving (through effProcessEvents in the
// plugin, through the MIDI input in the application) to its row repainted at the next
// redraw tick (same counter; the aim is less than one period).

#include "FakeMidiPorts.h"
#include "app/ControllerApplication.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"
#include "vst2/EntryPoint.h"
#include "vst2/MorvaneController.h"
#include "vst2/VstInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr double kTimerPeriodNs = 8'000'000.0;
constexpr int kFrequencyIndex = 12;

std::string settingsRoot;

class WallClock {
public:
    double PerIteration(const benchmark::State& state) const {
        const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start_;
        return elapsed.count() / double(state.iterations());
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
};

// The application with fake ports (an instrument on "Synth"), its editor open in a scripted
// window and painted.
struct RunningApplication {
    FakeMidiPorts* ports = nullptr;
    platform::ScriptedWindowServices* window = nullptr;
    std::unique_ptr<ControllerApplication> application;

    RunningApplication() {
        auto fake = std::make_unique<FakeMidiPorts>();
        fake->outputs = {"Synth"};
        fake->inputs = {"Synth"};
        ports = fake.get();
        application = std::make_unique<ControllerApplication>(
            std::move(fake), settingsRoot + "/Application.ini");
        IGraphics& graphics = application->Controller().Graphics();
        auto scripted = std::make_unique<platform::ScriptedWindowServices>(graphics);
        window = scripted.get();
        graphics.UseWindowServices(std::move(scripted));
        int parent = 0;
        application->Controller().OpenEditor(&parent);
        AppOptions options;
        options.outputPort = "Synth";
        options.inputPort = "Synth";
        application->ConnectPorts(options);
        window->Tick();
    }
};

void ApplicationStartToWindowShown(benchmark::State& state) {
    const WallClock clock;
    for (auto _ : state) {
        RunningApplication running;
        benchmark::DoNotOptimize(running.window->PaintCount());
    }
    state.counters["of_timer_period"] = clock.PerIteration(state) / kTimerPeriodNs;
}
BENCHMARK(ApplicationStartToWindowShown)->Unit(benchmark::kMicrosecond);

void ControlChangeToRowRepaintedInTheApplication(benchmark::State& state) {
    RunningApplication running;
    std::uint8_t value = 0;
    const WallClock clock;
    for (auto _ : state) {
        value = std::uint8_t(value == 100 ? 20 : 100);
        running.ports->Deliver({0, 0xB0, 48, value});
        running.window->Tick();
    }
    state.counters["of_timer_period"] = clock.PerIteration(state) / kTimerPeriodNs;
}
BENCHMARK(ControlChangeToRowRepaintedInTheApplication)->Unit(benchmark::kMicrosecond);

vst::VstIntPtr BenchHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr,
                         void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : opcode == vst::audioMasterProcessEvents;
}

void ControlChangeToRowRepaintedInThePlugin(benchmark::State& state) {
    vst::AEffect* effect = CreateMorvaneEffect(&BenchHost);
    auto& controller = *static_cast<MorvaneController*>(static_cast<IEffectVST*>(effect->object));
    IGraphics& graphics = controller.Graphics();
    auto scripted = std::make_unique<platform::ScriptedWindowServices>(graphics);
    platform::ScriptedWindowServices& window = *scripted;
    graphics.UseWindowServices(std::move(scripted));
    int parent = 0;
    effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effEditOpen, 0, 0, &parent, 0.0f);
    window.Tick();

    vst::VstMidiEvent event{};
    event.type = vst::kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = char(0xB0);
    event.midiData[1] = 48;
    vst::VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<vst::VstEvent*>(&event);
    const WallClock clock;
    for (auto _ : state) {
        event.midiData[2] = char(event.midiData[2] == 100 ? 20 : 100);
        effect->dispatcher(effect, vst::effProcessEvents, 0, 0, &events, 0.0f);
        window.Tick();
    }
    state.counters["of_timer_period"] = clock.PerIteration(state) / kTimerPeriodNs;
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(ControlChangeToRowRepaintedInThePlugin)->Unit(benchmark::kMicrosecond);

}  // namespace

// The benchmarks keep their settings files in a folder of their own.
int main(int argc, char** argv) {
    char pattern[] = "/tmp/morvane-bench-XXXXXX";
    settingsRoot = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", settingsRoot.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(settingsRoot);
    return 0;
}
