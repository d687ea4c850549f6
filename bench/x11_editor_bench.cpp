// Costs of the editor's X11 window, on the display in $DISPLAY (skipped without one):
// a full repaint of the editor at scale 2.5 presented to its window with XPutImage (counter
// of_timer_period: the share of the 8 ms redraw timer it takes), and the time from a real
// press (XTEST) on a slider to the control change reaching the host while the host calls
// effEditIdle only 15 times a second (counter press_to_cc_ms, against the aim of 10 ms).

#include "graphics/IGraphics.h"
#include "vst2/EntryPoint.h"
#include "vst2/MorvaneController.h"
#include "vst2/VstInterface.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTimerPeriodNs = 8'000'000.0;
constexpr int kIdleHz = 15;

std::string settingsRoot;
std::mutex midiMutex;
std::condition_variable midiArrived;
int midiCount = 0;

vst::VstIntPtr BenchHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
    if (opcode == vst::audioMasterProcessEvents) {
        {
            std::lock_guard<std::mutex> guard(midiMutex);
            ++midiCount;
        }
        midiArrived.notify_all();
        return 1;
    }
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

void StoreScale(double scale) {
    const std::string folder = settingsRoot + "/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/GuiScale.ini") << "[gui]\nguiscale=" << scale << "\n";
}

// An instance with its editor open in a top-level window of the bench's own; a thread of the
// "host" calls effEditIdle at 15 Hz as qtractor does.
class X11Editor {
public:
    explicit X11Editor(double scale) {
        StoreScale(scale);
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        frame_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1000, 905, 0, 0, 0);
        XSelectInput(display_, frame_, StructureNotifyMask);
        XMapWindow(display_, frame_);
        for (XEvent event; XWindowEvent(display_, frame_, StructureNotifyMask, &event), event.type != MapNotify;) {
        }
        effect_ = CreateMorvaneEffect(&BenchHost);
        opened_ = effect_->dispatcher(effect_, vst::effEditOpen, 0, 0,
                                      reinterpret_cast<void*>(std::uintptr_t(frame_)), 0.0f) == 1;
        idle_ = std::thread([this] {
            while (!stop_) {
                effect_->dispatcher(effect_, vst::effEditIdle, 0, 0, nullptr, 0.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kIdleHz));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~X11Editor() {
        stop_ = true;
        if (idle_.joinable()) idle_.join();
        if (effect_) {
            effect_->dispatcher(effect_, vst::effEditClose, 0, 0, nullptr, 0.0f);
            effect_->dispatcher(effect_, vst::effClose, 0, 0, nullptr, 0.0f);
        }
        if (display_) XCloseDisplay(display_);
    }
    X11Editor(const X11Editor&) = delete;
    X11Editor& operator=(const X11Editor&) = delete;

    bool Opened() const { return opened_; }
    void CloseEditor() { effect_->dispatcher(effect_, vst::effEditClose, 0, 0, nullptr, 0.0f); }
    Display* XDisplay() const { return display_; }
    Window Frame() const { return frame_; }
    MorvaneController& Controller() {
        return *static_cast<MorvaneController*>(static_cast<IEffectVST*>(effect_->object));
    }

private:
    Display* display_ = nullptr;
    Window frame_ = None;
    vst::AEffect* effect_ = nullptr;
    bool opened_ = false;
    std::atomic<bool> stop_{false};
    std::thread idle_;
};

void FullRepaintAndPresent(benchmark::State& state) {
    X11Editor editor(2.5);
    if (!editor.Opened()) return state.SkipWithError("no X display, or the editor did not open");
    IGraphics& graphics = editor.Controller().Graphics();
    const IBounds whole{0, 0, graphics.Width(), graphics.Height()};
    // The same window without the editor's thread: this thread alone serves it.
    editor.CloseEditor();
    graphics.Services().OpenWindow(reinterpret_cast<void*>(std::uintptr_t(editor.Frame())), whole,
                                   int(kTimerPeriodNs / 1e6));
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        graphics.Services().Invalidate(whole);
        graphics.Services().UpdateNow();
    }
    graphics.Services().CloseWindow();
    const double perIteration =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(state.iterations());
    state.counters["of_timer_period"] = perIteration / kTimerPeriodNs;
    state.SetLabel(std::to_string(graphics.Width()) + "x" + std::to_string(graphics.Height()));
}
BENCHMARK(FullRepaintAndPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Presses alternate between two points of the "VCF - Frequency" track (row 194), so that
// each one changes the value and sends one control change.
void PressToControlChange(benchmark::State& state) {
    X11Editor editor(1.0);
    if (!editor.Opened()) return state.SkipWithError("no X display, or the editor did not open");
    Display* display = editor.XDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        return state.SkipWithError("the display has no XTEST");
    }
    Window child = None;
    int left = 0, top = 0;
    XTranslateCoordinates(display, editor.Frame(), DefaultRootWindow(display), 0, 0, &left, &top, &child);
    double totalMs = 0.0;
    bool high = false;
    for (auto _ : state) {
        high = !high;
        XTestFakeMotionEvent(display, DefaultScreen(display), left + (high ? 300 : 240), top + 194, CurrentTime);
        XSync(display, False);
        std::unique_lock<std::mutex> lock(midiMutex);
        const int before = midiCount;
        lock.unlock();
        const Clock::time_point pressed = Clock::now();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        lock.lock();
        const bool arrived = midiArrived.wait_for(lock, std::chrono::seconds(1), [&] { return midiCount > before; });
        const Clock::time_point got = Clock::now();
        lock.unlock();
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        if (!arrived) return state.SkipWithError("no control change within a second");
        totalMs += std::chrono::duration<double, std::milli>(got - pressed).count();
        state.SetIterationTime(std::chrono::duration<double>(got - pressed).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    state.counters["press_to_cc_ms"] = totalMs / double(state.iterations());
}
BENCHMARK(PressToControlChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/morvane-x11-bench-XXXXXX";
    settingsRoot = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", settingsRoot.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(settingsRoot);
    return 0;
}
