// The sequence fuzzer: the inputs are a host's call sequence (CallSequence) with the audio
// thread running beside it. Prints what it did every 100,000 calls, and closes the instance
// and prints it once more when it ends.
#include "AudioThreadCaller.h"
#include "CallSequence.h"
#include "EditorParentWindow.h"
#include "SequenceCounts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the audio thread caller and the sequence, so the calls of both threads land in one set
// of atomic counters.
SequenceCounts counts;
CallSequence* sequence = nullptr;
Clock::time_point started;
long long nextReport = 100000;

// The rate scales calls by 60 over elapsed seconds; the guard avoids a division by zero at the
// first instant.
void PrintCounts() {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::fprintf(stderr,
                 "sequence: %lld calls in %.1f s, %.0f per minute: dispatcher %lld, parameter %lld, "
                 "process %lld accumulating, %lld single, %lld double; %lld event lists with %lld "
                 "events; %lld instances; editor opened %lld times (%lld refused), %lld windows lost "
                 "under it, %lld XTEST events; %lld host callbacks\n",
                 counts.Calls(), seconds, seconds > 0 ? counts.Calls() * 60.0 / seconds : 0.0,
                 counts.dispatcherCalls.load(), counts.parameterCalls.load(),
                 counts.processCalls[0].load(), counts.processCalls[1].load(),
                 counts.processCalls[2].load(), counts.eventLists.load(), counts.events.load(),
                 counts.instances.load(), counts.editorOpens.load(),
                 counts.editorOpenRefusals.load(), counts.parentsLost.load(),
                 counts.inputEvents.load(), counts.hostCallbacks.load());
}

// The sequence closes its instance before the last report, so the closing calls are counted.
void Finish() {
    sequence->Finish();
    PrintCounts();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Statics built in dependency order: the sequence holds the window and the caller, so those
    // come first. atexit is registered after them, so Finish runs before any of them is destroyed.
    static EditorParentWindow window;
    static AudioThreadCaller caller(counts);
    static CallSequence calls(counts, caller, window);
    sequence = &calls;
    // The sequence gets the window either way; a failed Open only leaves it closed.
    if (!window.Open()) {
        std::fprintf(stderr, "sequence: no X display with XTEST; the editor's window is left out\n");
    }
    started = Clock::now();
    std::atexit(Finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sequence->Run(data, size);
    // nextReport moves one step per input, so after an input that passes several marks the reports
    // catch up over the next inputs.
    if (counts.Calls() >= nextReport) {
        PrintCounts();
        nextReport += 100000;
    }
    return 0;
}
