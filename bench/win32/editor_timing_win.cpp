// Timings of the Windows editor, run under Wine (or on Windows):
//   - the wall time of a transmission (19 bindings, a 1 ms pause after each) against the 19 ms
//     its pauses add up to; for comparison, 19 plain Sleep(1) with and without the raised
//     timer resolution the transmission holds;
//   - a full repaint of the open editor window through WM_PAINT (every control into the DIB
//     back buffer with GDI text and cairo, then one BitBlt) at scales 1 and 2.5, against the
//     8 ms period of the redraw timer.
// Prints one line per figure; no figure is checked.

#include "graphics/IGraphics.h"
#include "platform/ModuleHandle.h"
#include "platform/TimerResolution.h"
#include "vst2/EntryPoint.h"
#include "vst2/MorvaneController.h"
#include "vst2/VstInterface.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// An executable has no module handle of its own to give: the window code then uses the
// executable's.
void* platform::ModuleHandle() { return nullptr; }

namespace {

constexpr int kTransmissionRuns = 20;
constexpr int kRepaintRuns = 100;
constexpr double kPausesMs = 19.0;
constexpr double kTimerPeriodMs = 8.0;

vst::VstIntPtr QuietHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

double NowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return double(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / ticksPerMs;
}

struct Spread {
    double mean, least, most;
};

Spread Time(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        work();
        times.push_back(NowMs() - start);
    }
    double sum = 0.0;
    for (double time : times) sum += time;
    return {sum / runs, *std::min_element(times.begin(), times.end()),
            *std::max_element(times.begin(), times.end())};
}

void PrintAgainstPauses(const char* what, const Spread& spread) {
    std::printf("%s: mean %.2f ms (least %.2f, most %.2f) = %.2f x the %.0f ms of pauses\n", what,
                spread.mean, spread.least, spread.most, spread.mean / kPausesMs, kPausesMs);
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PrintAgainstTimer(const char* what, double scale, const RECT& client, const Spread& spread) {
    std::printf("%s at scale %g (%ldx%ld): mean %.3f ms (least %.3f, most %.3f) = %.1f%% of the "
                "%.0f ms timer period\n",
                what, scale, client.right, client.bottom, spread.mean, spread.least, spread.most,
                100.0 * spread.mean / kTimerPeriodMs, kTimerPeriodMs);
}

// The whole repaint, and the part of it that paints the controls into the back buffer (the
// rest is the BitBlt to the window).
void TimeRepaint(HWND editor, IGraphics& graphics, double scale) {
    RECT client{};
    GetClientRect(editor, &client);
    PrintAgainstTimer("full repaint", scale, client, Time(kRepaintRuns, [editor] {
        InvalidateRect(editor, nullptr, FALSE);
        UpdateWindow(editor);
        GdiFlush();
    }));
    const IBounds all{0, 0, client.right, client.bottom};
    PrintAgainstTimer("  of it the controls into the back buffer", scale, client,
                      Time(kRepaintRuns, [&graphics, all] {
                          graphics.PaintArea(all);
                          GdiFlush();
                      }));
}

// The corner handle is worked through the editor's own event entry, as the window does with
// the messages it gets: a press on the handle, a drag to (x, y), a release.
void DragCornerTo(IGraphics& graphics, int x, int y) {
    IMouseKeys left;
    left.left = true;
    graphics.ButtonPressed(graphics.Width() - 8, graphics.Height() - 8, left);
    graphics.PointerMoved(x, y, left);
    graphics.ButtonReleased(x, y, IMouseKeys{});
    Pump();
}

}  // namespace

int main() {
    vst::AEffect* effect = CreateMorvaneEffect(&QuietHost);
    if (!effect) {
        std::printf("error: no instance\n");
        return 1;
    }
    auto& controller = *static_cast<MorvaneController*>(static_cast<IEffectVST*>(effect->object));

    PrintAgainstPauses("transmission, 19 bindings",
                       Time(kTransmissionRuns, [&] { controller.TransmitControllerState(false); }));
    PrintAgainstPauses("19 x Sleep(1), timer resolution raised", Time(kTransmissionRuns, [] {
        const platform::FineTimerResolution fineTimer;
        for (int i = 0; i < 19; ++i) Sleep(1);
    }));
    PrintAgainstPauses("19 x Sleep(1), default timer resolution", Time(kTransmissionRuns, [] {
        for (int i = 0; i < 19; ++i) Sleep(1);
    }));

    HWND frame = CreateWindowExA(0, "STATIC", "editor timing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 1100, 1000, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!frame || effect->dispatcher(effect, vst::effEditOpen, 0, 0, frame, 0.0f) == 0) {
        std::printf("error: the editor did not open\n");
        return 1;
    }
    Pump();
    HWND editor = FindWindowExA(frame, nullptr, "IEffectWndClass", nullptr);
    IGraphics& graphics = controller.Graphics();
    DragCornerTo(graphics, 381, 381);  // (381 + 381) / 762: scale 1
    TimeRepaint(editor, graphics, 1.0);
    DragCornerTo(graphics, 952, 953);  // (952 + 953) / 762: scale 2.5
    TimeRepaint(editor, graphics, 2.5);
    DragCornerTo(graphics, 381, 381);

    effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(frame);
    return 0;
}
