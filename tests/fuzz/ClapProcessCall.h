#pragma once

#include "ClapOutputRecorder.h"
#include "ExactBlocks.h"
#include "clap/ClapInterface.h"

#include <random>

class ClapParamRanges;
struct ClapSequenceCounts;

// Process calls as a careless host makes them: 32- or 64-bit audio, in place or apart, with
// ports, channels or whole buffer lists missing, every buffer exactly as long as the block;
// an input list from ClapEventListMaker; an output list that may run out of room; a steady
// time and a transport or none. The answer is checked (ClapOutputRecorder) and, when the
// plugin is active and processing and the call keeps the rules, so is the audio: passed
// through bit for bit. The calling thread is the host's audio thread.
class ClapProcessCall {
public:
    ClapProcessCall(const clap::Plugin* plugin, const ClapParamRanges& ranges, ClapSequenceCounts& counts)
        : plugin_(plugin), ranges_(ranges), counts_(counts) {}

    // `proper`: the plugin is active and processing, for at most `maxFrames` a call.
    void Run(std::mt19937_64& random, std::uint32_t maxFrames, bool proper);

private:
    template <typename Sample>
    Sample** Channels(std::mt19937_64& random, std::uint32_t count, std::uint32_t frames, Sample** shared);
    template <typename Sample>
    bool PassedThrough(const clap::AudioBuffer& in, const clap::AudioBuffer& out, Sample** original,
                       std::uint32_t frames) const;

    const clap::Plugin* plugin_;
    const ClapParamRanges& ranges_;
    ClapSequenceCounts& counts_;
    ExactBlocks blocks_;
    ClapOutputRecorder output_;
};
