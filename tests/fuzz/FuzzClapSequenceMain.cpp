// The CLAP sequence fuzzer: the inputs are a host's call sequence (ClapSequence) with an
// audio thread processing beside it now and then. Prints what it did every 100,000 calls,
// and destroys the instance and prints it once more when it ends.
#include "ClapAudioThreadCaller.h"
#include "ClapSequence.h"
#include "ClapSequenceCounts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

ClapSequenceCounts counts;
ClapSequence* sequence = nullptr;
Clock::time_point started;
long long nextReport = 100000;

void PrintCounts() {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::fprintf(stderr,
                 "sequence: %lld calls in %.1f s, %.0f per minute: lifecycle %lld, process %lld, flush %lld, "
                 "params %lld, state %lld (%lld states taken, %lld refused), gui %lld, other %lld; %lld events in, "
                 "%lld out; %lld instances; %lld host calls\n",
                 counts.Calls(), seconds, seconds > 0 ? counts.Calls() * 60.0 / seconds : 0.0,
                 counts.lifecycleCalls.load(), counts.processCalls.load(), counts.flushCalls.load(),
                 counts.paramCalls.load(), counts.stateCalls.load(), counts.statesTaken.load(),
                 counts.statesRefused.load(), counts.guiCalls.load(), counts.otherCalls.load(), counts.eventsIn.load(),
                 counts.eventsOut.load(), counts.instances.load(), counts.hostCalls.load());
}

void Finish() {
    sequence->Finish();
    PrintCounts();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static ClapAudioThreadCaller caller(counts);
    static ClapSequence calls(counts, caller);
    sequence = &calls;
    started = Clock::now();
    std::atexit(Finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sequence->Run(data, size);
    if (counts.Calls() >= nextReport) {
        PrintCounts();
        nextReport += 100000;
    }
    return 0;
}
