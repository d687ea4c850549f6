#pragma once

#include "vst2/VstInterface.h"

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

// The MIDI a module sent to the host, each message with the time it arrived, as the hosts'
// "midi-log" commands print it. Record: any thread (the module sends from the editor's, the
// host's or the audio thread); Print: the host's thread.
class MidiLog {
public:
    using Clock = std::chrono::steady_clock;

    void Record(const vst::VstEvents& events);
    // Prints "WORD midi-log: N events over ... ms, smallest gap ... ms", with how long after
    // `lastPress` the first message came when one is given, then one line per message
    // ("midi 1: +0.000 ms B0 30 40"), and starts a new log.
    void Print(const std::string& word, Clock::time_point lastPress = {});

private:
    struct Arrival {
        Clock::time_point time;
        std::array<unsigned char, 3> bytes;
    };

    std::vector<Arrival> Take();

    // A spin lock: held only to append or swap, and it needs no thread library (the Windows
    // cross build has no std::mutex).
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::vector<Arrival> arrivals_;
};
