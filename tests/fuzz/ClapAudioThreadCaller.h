#pragma once

#include "clap/ClapInterface.h"

#include <atomic>
#include <cstdint>
#include <thread>

class ClapParamRanges;
struct ClapSequenceCounts;

// The host's audio thread in a CLAP sequence run, beside the main thread's calls: process
// calls (ClapProcessCall) one after the other on a plugin that is active and processing,
// until the main thread needs the plugin for itself again.
class ClapAudioThreadCaller {
public:
    explicit ClapAudioThreadCaller(ClapSequenceCounts& counts) : counts_(counts) {}
    ~ClapAudioThreadCaller() { Stop(); }
    ClapAudioThreadCaller(const ClapAudioThreadCaller&) = delete;
    ClapAudioThreadCaller& operator=(const ClapAudioThreadCaller&) = delete;

    // Main thread. Its choices follow from the seed.
    void Start(const clap::Plugin* plugin, const ClapParamRanges& ranges, std::uint32_t maxFrames, std::uint64_t seed);
    // Main thread. Returns once the thread no longer calls the plugin.
    void Stop();
    bool Running() const { return worker_.joinable(); }

private:
    void Run(const clap::Plugin* plugin, const ClapParamRanges& ranges, std::uint32_t maxFrames, std::uint64_t seed);

    ClapSequenceCounts& counts_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
};
