// The application's sequence fuzzer: the inputs are the application's calls on its adapter
// (AppSequence). Program files go to a folder of the run's own. Prints what it did every
// 100,000 calls, and once more when it ends.
#include "AppSequence.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

AppSequence* sequence = nullptr;
Clock::time_point started;
long long nextReport = 100000;
std::filesystem::path folder;

void PrintCounts() {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::fprintf(stderr, "sequence: %lld calls in %.1f s, %.0f per minute; %lld messages sent\n", sequence->Calls(),
                 seconds, seconds > 0 ? sequence->Calls() * 60.0 / seconds : 0.0, sequence->Sent());
}

void Finish() {
    PrintCounts();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "app-sequence-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("app sequence: no folder for program files");
        std::exit(1);
    }
    folder = pattern;
    static AppSequence calls(pattern);
    sequence = &calls;
    started = Clock::now();
    std::atexit(Finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sequence->Run(data, size);
    if (sequence->Calls() >= nextReport) {
        PrintCounts();
        nextReport += 100000;
    }
    return 0;
}
