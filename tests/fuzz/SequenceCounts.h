#pragma once

#include <atomic>

// What a sequence run did, counted from every thread that calls the module.
struct SequenceCounts {
    std::atomic<long long> dispatcherCalls{0};
    std::atomic<long long> parameterCalls{0};
    std::atomic<long long> processCalls[3]{};  // accumulating, single, double precision
    std::atomic<long long> eventLists{0};       // effProcessEvents from the audio thread
    std::atomic<long long> events{0};
    std::atomic<long long> instances{0};
    std::atomic<long long> editorOpens{0};      // effEditOpen answered 1
    std::atomic<long long> editorOpenRefusals{0};
    std::atomic<long long> parentsLost{0};      // the host's window destroyed under the editor
    std::atomic<long long> inputEvents{0};      // XTEST pointer, button and key events
    std::atomic<long long> hostCallbacks{0};

    long long Calls() const {
        return dispatcherCalls + parameterCalls + processCalls[0] + processCalls[1] +
               processCalls[2];
    }
};
