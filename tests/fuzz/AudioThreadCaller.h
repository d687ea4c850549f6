#pragma once

#include "ExactBlocks.h"
#include "vst2/VstInterface.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

struct SequenceCounts;

// The host's audio thread in a sequence run: processes in all three precisions with buffers
// of exactly the frames it names (some missing, some shared between input and output, some
// overlapping), and sends event lists (EventListMaker).
class AudioThreadCaller {
public:
    explicit AudioThreadCaller(SequenceCounts& counts) : counts_(counts) {}
    ~AudioThreadCaller() { Stop(); }
    AudioThreadCaller(const AudioThreadCaller&) = delete;
    AudioThreadCaller& operator=(const AudioThreadCaller&) = delete;

    // Main thread. Starts calling the effect; its choices follow from the seed.
    void Start(vst::AEffect* effect, std::uint64_t seed);
    // Main thread. Returns once the thread no longer calls the effect.
    void Stop();

private:
    void Run(vst::AEffect* effect, std::uint64_t seed);
    void Process(vst::AEffect* effect);
    void SendEvents(vst::AEffect* effect);
    int Frames();
    template <typename Sample>
    Sample** Channels(int count, int frames, Sample** shared);

    SequenceCounts& counts_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::mt19937_64 random_;
    ExactBlocks blocks_;
};
