// Costs of the editor: a full repaint of the back buffer at scales 1 and 2.5 (counter
// of_timer_period: the share of the 8 ms redraw timer it takes), one redraw tick with one
// dirty row, instantiate-and-close with the editor built (counter of_2ms, against the aim of
// 2 ms), and a transmission of the 19 bindings with their 1 ms pauses (counter of_pauses,
// against the 19 ms the pauses add up to).

#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"
#include "vst2/EntryPoint.h"
#include "vst2/MorvaneController.h"
#include "vst2/VstInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kTimerPeriodNs = 8'000'000.0;
constexpr double kInstantiateAimNs = 2'000'000.0;
constexpr double kPausesNs = 19'000'000.0;
constexpr int kFrequencyIndex = 12;

vst::VstIntPtr BenchHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

std::string settingsRoot;

// Wall time from construction, per iteration of the benchmark's loop.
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

void StoreScale(double scale) {
    const std::string folder = settingsRoot + "/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/GuiScale.ini") << "[gui]\nguiscale=" << scale << "\n";
}

// An instance whose editor is open in a scripted window, at the scale stored before.
class OpenEditor {
public:
    explicit OpenEditor(double scale) {
        StoreScale(scale);
        effect_ = CreateMorvaneEffect(&BenchHost);
        IGraphics& graphics = Controller().Graphics();
        auto window = std::make_unique<platform::ScriptedWindowServices>(graphics);
        window_ = window.get();
        graphics.UseWindowServices(std::move(window));
        int parent = 0;
        effect_->dispatcher(effect_, vst::effEditOpen, 0, 0, &parent, 0.0f);
        window_->Tick();
    }
    ~OpenEditor() { effect_->dispatcher(effect_, vst::effClose, 0, 0, nullptr, 0.0f); }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    MorvaneController& Controller() {
        return *static_cast<MorvaneController*>(static_cast<IEffectVST*>(effect_->object));
    }
    platform::ScriptedWindowServices& Window() { return *window_; }

private:
    vst::AEffect* effect_;
    platform::ScriptedWindowServices* window_ = nullptr;
};

void FullRepaint(benchmark::State& state) {
    const double scale = double(state.range(0)) / 10.0;
    OpenEditor editor(scale);
    IGraphics& graphics = editor.Controller().Graphics();
    const IBounds whole{0, 0, graphics.Width(), graphics.Height()};
    const WallClock clock;
    for (auto _ : state) {
        editor.Window().Invalidate(whole);
        editor.Window().UpdateNow();
    }
    state.counters["of_timer_period"] = clock.PerIteration(state) / kTimerPeriodNs;
    state.SetLabel(std::to_string(graphics.Width()) + "x" + std::to_string(graphics.Height()));
}
BENCHMARK(FullRepaint)->Arg(10)->Arg(25)->Unit(benchmark::kMicrosecond);

// The plugin pushes a new value into one row; the next tick repaints that row alone.
void RedrawTickOneDirtyRow(benchmark::State& state) {
    OpenEditor editor(1.0);
    IGraphics& graphics = editor.Controller().Graphics();
    bool high = false;
    const WallClock clock;
    for (auto _ : state) {
        high = !high;
        graphics.TakeValueFromPlugin(kFrequencyIndex, high ? 0.75 : 0.25);
        editor.Window().Tick();
    }
    state.counters["of_timer_period"] = clock.PerIteration(state) / kTimerPeriodNs;
}
BENCHMARK(RedrawTickOneDirtyRow)->Unit(benchmark::kMicrosecond);

void InstantiateAndCloseWithEditor(benchmark::State& state) {
    StoreScale(1.0);
    const WallClock clock;
    for (auto _ : state) {
        vst::AEffect* effect = CreateMorvaneEffect(&BenchHost);
        if (effect == nullptr) {
            state.SkipWithError("CreateMorvaneEffect returned null");
            return;
        }
        effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    }
    state.counters["of_2ms"] = clock.PerIteration(state) / kInstantiateAimNs;
}
BENCHMARK(InstantiateAndCloseWithEditor)->Unit(benchmark::kMicrosecond);

void TransmitControllerState(benchmark::State& state) {
    OpenEditor editor(1.0);
    const WallClock clock;
    for (auto _ : state) editor.Controller().TransmitControllerState(false);
    state.counters["of_pauses"] = clock.PerIteration(state) / kPausesNs;
}
BENCHMARK(TransmitControllerState)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

// The benchmarks keep their settings file in a folder of their own.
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
