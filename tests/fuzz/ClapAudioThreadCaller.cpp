#include "ClapAudioThreadCaller.h"

#include "ClapProcessCall.h"
#include "ClapSequenceHost.h"

#include <chrono>
#include <random>

void ClapAudioThreadCaller::Start(const clap::Plugin* plugin, const ClapParamRanges& ranges, std::uint32_t maxFrames,
                                  std::uint64_t seed) {
    Stop();
    stopping_ = false;
    worker_ = std::thread([=, this, &ranges] { Run(plugin, ranges, maxFrames, seed); });
}

void ClapAudioThreadCaller::Stop() {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
}

void ClapAudioThreadCaller::Run(const clap::Plugin* plugin, const ClapParamRanges& ranges, std::uint32_t maxFrames,
                                std::uint64_t seed) {
    const ClapSequenceHost::AudioScope audio;
    std::mt19937_64 random(seed);
    ClapProcessCall call(plugin, ranges, counts_);
    // At least one call, however soon the main thread wants the plugin back.
    do {
        call.Run(random, maxFrames, true);
        // A real audio thread leaves the plugin alone between its blocks now and then.
        if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
    } while (!stopping_);
}
