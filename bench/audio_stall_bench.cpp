// How long the host's audio thread waits while the editor works. A second thread calls
// processReplacing (256 frames at 48 kHz) every 5.33 ms, as a host's audio thread does, and
// records the longest call during each phase: no editor, the editor open and idle, then Init,
// Transmit, opening the main menu, a corner-handle drag, Save and Load. The editor is the
// scripted one (the Windows timer's way: everything on the bench's thread) or the X11 one on
// the display in $DISPLAY, worked with real input (XTEST); the X11 benchmark is skipped
// without a display. Counters per phase: <phase>_ms, the longest call, and <phase>_of_period,
// that call as a share of the 5.33 ms block period (the aim: under 0.5 ms, a share under
// 0.094, during every action). midi_messages counts what reached the host (54: Init,
// Transmit and Load send 18 each), to show that the actions ran.

#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"
#include "vst2/EntryPoint.h"
#include "vst2/MorvaneController.h"
#include "vst2/VstInterface.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// 256 frames at 48 kHz last 256 / 48000 = 5.333 ms, which is the kBlockPeriod below, so one call
// to processReplacing is due every block period.
constexpr int kFrames = 256;
constexpr double kSampleRate = 48000.0;
constexpr auto kBlockPeriod = std::chrono::nanoseconds(5'333'333);
// The number of host messages that Init, Transmit and Load each cause; WaitForMessages waits for
// this many after the menu choice.
constexpr int kMessagesPerTransmission = 18;

// The phases index kPhaseNames and the audio thread's per-phase maxima, so the order of the names
// must match; kPhaseCount, kept last, sizes both arrays.
enum Phase { kNoEditor, kEditorIdle, kInit, kTransmit, kMenu, kDrag, kSave, kLoad, kPhaseCount };
constexpr const char* kPhaseNames[kPhaseCount] = {"no_editor", "editor_idle", "init", "transmit",
                                                  "menu", "drag", "save", "load"};

std::string workFolder;
// This is atomic because BenchHost can run on the audio thread or the editor's thread while the
// bench thread reads it.
std::atomic<int> messagesSent{0};

// Each audioMasterProcessEvents call counts as one message, whatever number of events it carries.
// Version queries get 2400, and every other opcode gets 0.
vst::VstIntPtr BenchHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*,
                         float) {
    if (opcode == vst::audioMasterProcessEvents) {
        messagesSent.fetch_add(1);
        return 1;
    }
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

// Writes a GUI scale of 1 under workFolder, which main makes XDG_CONFIG_HOME, so the editor's
// control bounds read below are the ones the clicks land on.
void StoreScaleOne() {
    const std::string folder = workFolder + "/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/GuiScale.ini") << "[gui]\nguiscale=1\n";
}

// The host's audio thread: one processReplacing per block period; the longest call of each
// phase is kept.
class AudioThread {
public:
    explicit AudioThread(vst::AEffect* effect) : effect_(effect) {
        // The atomics are zeroed before the thread starts, because Run compares against them on
        // its first block.
        for (auto& longest : longestNs_) longest = 0;
        thread_ = std::thread([this] { Run(); });
    }
    ~AudioThread() {
        // Run checks stop_ only once per block, so the join can wait up to one period plus a call.
        stop_ = true;
        thread_.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Bench thread: what follows belongs to `phase` until the next call; a few blocks pass
    // first so that the phase before is measured to its end.
    void Enter(Phase phase) {
        WaitBlocks(2);
        phase_ = phase;
    }
    void WaitBlocks(int count) {
        // The target is counted in finished blocks and polled every millisecond. For example,
        // WaitBlocks(60) lasts about 60 × 5.33 ms = 320 ms.
        const long target = blocks_.load() + count;
        while (blocks_.load() < target) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double LongestMs(Phase phase) const { return double(longestNs_[phase].load()) / 1e6; }

private:
    void Run() {
        std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f);
        float* channels[] = {left.data(), right.data()};
        auto next = Clock::now();
        while (!stop_) {
            // The deadline advances by a fixed period instead of from the end of each call, so the
            // time a call takes does not stretch the schedule.
            next += kBlockPeriod;
            std::this_thread::sleep_until(next);
            // The phase is read before the call, so a call is charged to the phase in which it
            // started.
            const int phase = phase_.load();
            const auto start = Clock::now();
            effect_->processReplacing(effect_, channels, channels, kFrames);
            const long long took =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            // Only this thread writes longestNs_, so a load followed by a store keeps the maximum.
            // The bench thread only reads it.
            if (took > longestNs_[std::size_t(phase)].load()) longestNs_[std::size_t(phase)] = took;
            ++blocks_;
            // When the thread is more than a period behind, the schedule restarts from now.
            // Otherwise a 20 ms stall would be followed by several back-to-back calls with no
            // sleep.
            if (Clock::now() > next + kBlockPeriod) next = Clock::now();  // after a stall
        }
    }

    vst::AEffect* effect_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> phase_{kNoEditor};
    std::atomic<long> blocks_{0};
    std::array<std::atomic<long long>, kPhaseCount> longestNs_;
};

// Opens the effect and sets the sample rate and block size before the mains-on call, so
// processReplacing runs with the same 256 frames that the audio thread passes.
vst::AEffect* MakeProcessingEffect() {
    vst::AEffect* effect = CreateMorvaneEffect(&BenchHost);
    effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr, float(kSampleRate));
    effect->dispatcher(effect, vst::effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    return effect;
}

MorvaneController& ControllerOf(vst::AEffect* effect) {
    // object holds an IEffectVST pointer, so the cast goes through that type before the downcast.
    return *static_cast<MorvaneController*>(static_cast<IEffectVST*>(effect->object));
}

// Returns once `count` messages beyond `before` have arrived, or after 5 s. A timeout passes
// silently and shows up as a lower midi_messages.
void WaitForMessages(int before, int count) {
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (messagesSent.load() < before + count && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Report(benchmark::State& state, const AudioThread& audio, int messagesBefore) {
    state.counters["midi_messages"] = messagesSent.load() - messagesBefore;
    // A longest call of 0.5 ms gives 0.5 / 5.333 = 0.094 of the period.
    const double periodMs = std::chrono::duration<double, std::milli>(kBlockPeriod).count();
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const double longest = audio.LongestMs(Phase(phase));
        state.counters[std::string(kPhaseNames[phase]) + "_ms"] = longest;
        state.counters[std::string(kPhaseNames[phase]) + "_of_period"] = longest / periodMs;
    }
}

// The actions of one editor, in the order measured; each returns once its work is done.
struct EditorActions {
    std::function<void()> init;
    std::function<void()> transmit;
    std::function<void()> menu;
    std::function<void()> drag;
    std::function<void()> save;
    std::function<void()> load;
};

void RunPhases(AudioThread& audio, const std::function<bool()>& openEditor,
               const EditorActions& actions) {
    // About 320 ms of calls with no editor form the baseline. Opening the editor is then charged
    // to editor_idle.
    audio.WaitBlocks(60);
    audio.Enter(kEditorIdle);
    // If the editor fails to open, every later phase keeps a longest call of 0.
    if (!openEditor()) return;
    audio.WaitBlocks(60);
    const std::pair<Phase, const std::function<void()>*> steps[] = {
        {kInit, &actions.init}, {kTransmit, &actions.transmit}, {kMenu, &actions.menu},
        {kDrag, &actions.drag}, {kSave, &actions.save},         {kLoad, &actions.load},
    };
    for (const auto& [phase, action] : steps) {
        audio.Enter(phase);
        (*action)();
        // Four more blocks are charged to the action, so work that finishes after it returns still
        // counts there.
        audio.WaitBlocks(4);
        audio.Enter(kEditorIdle);
    }
}

// ---- The scripted editor, worked on the bench's thread ----

void ScriptedEditor(benchmark::State& state) {
    StoreScaleOne();
    for (auto _ : state) {
        vst::AEffect* effect = MakeProcessingEffect();
        IGraphics& graphics = ControllerOf(effect).Graphics();
        auto owned = std::make_unique<platform::ScriptedWindowServices>(graphics);
        platform::ScriptedWindowServices& window = *owned;
        graphics.UseWindowServices(std::move(owned));
        // Clicks 5 pixels inside control 1's bounds open the menu, and the resize corner is
        // grabbed 8 pixels in. These bounds are read before the editor opens.
        const IBounds menu = graphics.ControlAt(1)->Bounds();
        const IBounds corner = graphics.GuiResize()->Bounds();
        const std::string file = workFolder + "/scripted.fxp";
        const auto choose = [&](const char* item) {
            // The scripted window's choice is set before the click, and the Tick then runs the
            // timer's work on this thread.
            window.ChooseMenuItem(item);
            window.Click(menu.left + 5, menu.top + 5);
            window.Tick();
        };
        EditorActions actions;
        actions.init = [&] { choose("Init Controller State"); };
        actions.transmit = [&] { choose("Transmit Controller State"); };
        actions.menu = [&] {
            // Opens the menu and leaves it with no choice, so only the cost of showing the menu is
            // measured.
            window.DismissNextMenu();
            window.Click(menu.left + 5, menu.top + 5);
            window.Tick();
        };
        actions.drag = [&] {
            const int x = corner.left + 8;
            const int y = corner.top + 8;
            // Drags 200 by 180 pixels out over 20 steps and back again, so the editor ends at its
            // starting size.
            window.Drag(x, y, x + 200, y + 180, 20);
            window.Tick();
            window.Drag(x + 200, y + 180, x, y, 20);
            window.Tick();
        };
        actions.save = [&] {
            window.AnswerFileDialog(file);
            choose("Save Controller State");
        };
        actions.load = [&] {
            // Load reads the file that the save phase wrote, so it depends on that phase running
            // first.
            window.AnswerFileDialog(file);
            choose("Load Controller State");
        };
        {
            const int messagesBefore = messagesSent.load();
            // The audio thread lives in this block, so it is joined before effEditClose and
            // effClose, and no processing call overlaps closing the effect.
            AudioThread audio(effect);
            int parent = 0;
            RunPhases(audio, [&] {
                return effect->dispatcher(effect, vst::effEditOpen, 0, 0, &parent, 0.0f) == 1;
            }, actions);
            audio.WaitBlocks(4);
            Report(state, audio, messagesBefore);
        }
        effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    }
}
// There is one iteration of real time, since each run is paced by the block clock and lasts
// several seconds.
BENCHMARK(ScriptedEditor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- The X11 editor on its own thread, worked with real input ----

class X11Input {
public:
    explicit X11Input(Display* display, Window frame) : display_(display) {
        Window child = None;
        // Stores the frame's origin in root coordinates, because XTEST moves the pointer in screen
        // coordinates and the actions pass editor coordinates.
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &left_, &top_,
                              &child);
    }
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), left_ + x, top_ + y, CurrentTime);
        // XSync sends the fake event to the server before the caller pauses or goes on.
        XSync(display_, False);
    }
    void Button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Button(true);
        Button(false);
    }
    void Key(KeySym symbol) {
        // Maps the keysym through the display's keymap, then sends a press and a release.
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    Display* display_;
    int left_ = 0;
    int top_ = 0;
};

// A program named zenity that answers every file dialog with the bench's file, and no
// session bus, so that the editor's file dialogs need no user.
void AnswerFileDialogsWith(const std::string& file) {
    const std::string folder = workFolder + "/programs";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/zenity";
    // Writes a fake zenity script that prints the bench's file and marks it executable. Its folder
    // is put first on PATH, with a fallback when PATH is unset.
    std::ofstream(program) << "#!/bin/sh\necho '" << file << "'\n";
    chmod(program.c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (folder + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    // Points the session bus at a socket that is never created, so no bus is used.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + workFolder + "/no-bus").c_str(), 1);
}

void X11Editor(benchmark::State& state) {
    // A null name opens the display named in $DISPLAY.
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        if (display) XCloseDisplay(display);
        return state.SkipWithError("no X display with XTEST");
    }
    StoreScaleOne();
    const std::string file = workFolder + "/x11.fxp";
    AnswerFileDialogsWith(file);
    for (auto _ : state) {
        const Window frame =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 900, 820, 0, 0, 0);
        XSelectInput(display, frame, StructureNotifyMask);
        XMapWindow(display, frame);
        // Blocks until MapNotify arrives, so the frame is mapped before its root position is read
        // and the editor is placed in it.
        for (XEvent mapped; XWindowEvent(display, frame, StructureNotifyMask, &mapped),
                            mapped.type != MapNotify;) {
        }
        vst::AEffect* effect = MakeProcessingEffect();
        IGraphics& graphics = ControllerOf(effect).Graphics();
        const IBounds menu = graphics.ControlAt(1)->Bounds();
        const IBounds corner = graphics.GuiResize()->Bounds();
        X11Input input(display, frame);
        // The number of Down presses picks the item: 2 for Init, 5 for Transmit, 4 for Save and 3
        // for Load. The message count is taken just before Return, so only messages after the
        // choice are counted.
        const auto choose = [&](int downs) {
            input.Click(menu.left + 5, menu.top + 5);
            X11Input::Pause(1000);  // the menu takes the keys once it is up, later on a busy machine
            for (int i = 0; i < downs; ++i) input.Key(XK_Down);
            const int before = messagesSent.load();
            input.Key(XK_Return);
            return before;
        };
        EditorActions actions;
        actions.init = [&] { WaitForMessages(choose(2), kMessagesPerTransmission); };
        actions.transmit = [&] { WaitForMessages(choose(5), kMessagesPerTransmission); };
        actions.menu = [&] {
            input.Click(menu.left + 5, menu.top + 5);
            X11Input::Pause(300);
            input.Key(XK_Escape);
            X11Input::Pause(100);
        };
        actions.drag = [&] {
            const int x = corner.left + 8;
            const int y = corner.top + 8;
            input.MoveTo(x, y);
            input.Button(true);
            // Twenty steps of (10, 9) reach +200, +180, and the walk back ends at the starting
            // point. At 15 ms a step, the whole drag takes about 600 ms.
            for (int step = 1; step <= 20; ++step) {
                input.MoveTo(x + 10 * step, y + 9 * step);
                X11Input::Pause(15);
            }
            for (int step = 19; step >= 0; --step) {
                input.MoveTo(x + 10 * step, y + 9 * step);
                X11Input::Pause(15);
            }
            input.Button(false);
            X11Input::Pause(100);
        };
        actions.save = [&] {
            // The file is deleted first, so the exists poll sees only the new save. The wait gives
            // up after 5 s.
            std::filesystem::remove(file);
            choose(4);
            const auto limit = Clock::now() + std::chrono::seconds(5);
            while (!std::filesystem::exists(file) && Clock::now() < limit) X11Input::Pause(5);
            X11Input::Pause(100);
        };
        actions.load = [&] { WaitForMessages(choose(3), kMessagesPerTransmission); };
        {
            const int messagesBefore = messagesSent.load();
            AudioThread audio(effect);
            RunPhases(audio, [&] {
                // The X window id is passed as the parent pointer.
                return effect->dispatcher(effect, vst::effEditOpen, 0, 0,
                                          reinterpret_cast<void*>(std::uintptr_t(frame)),
                                          0.0f) == 1;
            }, actions);
            audio.WaitBlocks(4);
            Report(state, audio, messagesBefore);
        }
        effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
        // The frame is destroyed only after the editor that lives inside it has been closed.
        XDestroyWindow(display, frame);
        XSync(display, False);
    }
    XCloseDisplay(display);
}
BENCHMARK(X11Editor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/morvane-stall-bench-XXXXXX";
    // mkdtemp replaces the Xs with a fresh folder name. XDG_CONFIG_HOME then points there, so
    // settings, including the stored scale, stay in this folder, which is removed at exit.
    workFolder = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", workFolder.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder);
    return 0;
}
