#pragma once

#include <atomic>

// What a CLAP sequence run did, counted from every thread that calls the plugin.
struct ClapSequenceCounts {
    std::atomic<long long> lifecycleCalls{0};  // entry, factory, init, activate, start, stop, reset, destroy
    std::atomic<long long> processCalls{0};
    std::atomic<long long> flushCalls{0};
    std::atomic<long long> paramCalls{0};
    std::atomic<long long> stateCalls{0};
    std::atomic<long long> guiCalls{0};
    std::atomic<long long> otherCalls{0};      // get_extension, on_main_thread, ports
    std::atomic<long long> eventsIn{0};
    std::atomic<long long> eventsOut{0};
    std::atomic<long long> instances{0};
    std::atomic<long long> statesTaken{0};     // state.load answered true
    std::atomic<long long> statesRefused{0};
    std::atomic<long long> hostCalls{0};

    long long Calls() const {
        return lifecycleCalls + processCalls + flushCalls + paramCalls + stateCalls + guiCalls + otherCalls;
    }
};
