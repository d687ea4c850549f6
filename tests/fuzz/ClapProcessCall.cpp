/*
 * Builds one process call from a seeded generator, hands it to the plugin and checks the answer.
 * Run first draws whether the call keeps the rules, then the frame count, sample width and channel
 * count. It builds input and output channels through Channels, copies the inputs aside before
 * breaking any pointers, and adds an input list from ClapEventListMaker and an output list from
 * the recorder. Afterwards the recorder checks the events, and for a proper call PassedThrough
 * compares the outputs with the copies. Every buffer comes from blocks_, cleared at the end.
 */
#include "ClapProcessCall.h"

#include "ClapEventListMaker.h"
#include "ClapSequenceCounts.h"
#include "SequenceRequire.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Size in bytes of the block handed over as the transport.
constexpr std::size_t kTransportSize = 104;

std::uint32_t Frames(std::mt19937_64& random, std::uint32_t maxFrames, bool keepsRules) {
    // A broken call has 0 frames or more than the maximum: with maxFrames 1024 it gets 1025 to
    // 1088.
    if (!keepsRules) return random() % 2 ? 0 : maxFrames + 1 + std::uint32_t(random() % 64);
    // A call that keeps the rules gets 1 frame or the maximum a quarter of the time each,
    // otherwise 1 to maxFrames.
    switch (random() % 4) {
    case 0: return 1;
    case 1: return maxFrames;
    default: return 1 + std::uint32_t(random() % maxFrames);
    }
}

}  // namespace

// `count` channel pointers, each to exactly `frames` samples; some the same as in `shared`
// (in place), some null where the host breaks the rules.
template <typename Sample>
Sample** ClapProcessCall::Channels(std::mt19937_64& random, std::uint32_t count, std::uint32_t frames, Sample** shared) {
    // With a non-null `shared`, each channel has a one in three chance of reusing the same input
    // pointer, so that channel is processed in place.
    auto** channels = blocks_.MakeOf<Sample*>(sizeof(Sample*) * count);
    for (std::uint32_t c = 0; c < count; ++c) {
        if (shared != nullptr && random() % 3 == 0) {
            channels[c] = shared[c];
            continue;
        }
        auto* samples = blocks_.MakeOf<Sample>(sizeof(Sample) * frames);
        // Samples from -1 to 1 in steps of 0.001, drawn as -1000..1000 divided by 1000.
        for (std::uint32_t n = 0; n < frames; ++n) samples[n] = Sample(int(random() % 2001) - 1000) / Sample(1000);
        // One channel in 64 starts with a NaN.
        if (frames > 0 && random() % 64 == 0) samples[0] = Sample(std::numeric_limits<Sample>::quiet_NaN());
        channels[c] = samples;
    }
    return channels;
}

// Compares each output channel, up to the smaller channel count, with the copy taken before the
// call. The copy matters because in-place channels share memory with the input.
template <typename Sample>
bool ClapProcessCall::PassedThrough(const clap::AudioBuffer& in, const clap::AudioBuffer& out, Sample** original,
                                    std::uint32_t frames) const {
    Sample** outChannels = nullptr;
    // The width chooses data32 or data64 at compile time.
    if constexpr (sizeof(Sample) == sizeof(float)) outChannels = out.data32;
    else outChannels = out.data64;
    for (std::uint32_t c = 0; c < std::min(in.channelCount, out.channelCount); ++c) {
        if (std::memcmp(outChannels[c], original[c], sizeof(Sample) * frames) != 0) return false;
    }
    return true;
}

void ClapProcessCall::Run(std::mt19937_64& random, std::uint32_t maxFrames, bool proper) {
    // One call in 16 breaks the rules.
    const bool keepsRules = random() % 16 != 0;
    const std::uint32_t frames = Frames(random, maxFrames, keepsRules);
    const bool wide = random() % 3 == 0;
    // Reads as (keepsRules || coin) ? 2 : 0..3, so only broken calls may have other than two
    // channels.
    const std::uint32_t channels = keepsRules || random() % 2 ? 2 : std::uint32_t(random() % 4);

    clap::AudioBuffer* in = blocks_.MakeOf<clap::AudioBuffer>(sizeof(clap::AudioBuffer));
    clap::AudioBuffer* out = blocks_.MakeOf<clap::AudioBuffer>(sizeof(clap::AudioBuffer));
    in->channelCount = out->channelCount = channels;
    // A quarter of the time the input carries a random constant mask.
    in->constantMask = random() % 4 == 0 ? random() : 0;
    float** original32 = nullptr;
    double** original64 = nullptr;
    if (wide) {
        in->data64 = Channels<double>(random, channels, frames, nullptr);
        out->data64 = Channels<double>(random, channels, frames, in->data64);
        // The originals are copied here, before any pointer is nulled below.
        original64 = blocks_.MakeOf<double*>(sizeof(double*) * channels);
        for (std::uint32_t c = 0; c < channels; ++c) {
            original64[c] = blocks_.MakeOf<double>(sizeof(double) * frames);
            std::memcpy(original64[c], in->data64[c], sizeof(double) * frames);
        }
    } else {
        in->data32 = Channels<float>(random, channels, frames, nullptr);
        out->data32 = Channels<float>(random, channels, frames, in->data32);
        original32 = blocks_.MakeOf<float*>(sizeof(float*) * channels);
        for (std::uint32_t c = 0; c < channels; ++c) {
            original32[c] = blocks_.MakeOf<float>(sizeof(float) * frames);
            std::memcpy(original32[c], in->data32[c], sizeof(float) * frames);
        }
    }
    // Broken calls may lose the first input channel, the whole input list or the whole output
    // list.
    if (!keepsRules) {
        switch (random() % 4) {
        case 0:
            if (channels > 0 && wide) in->data64[0] = nullptr;
            if (channels > 0 && !wide) in->data32[0] = nullptr;
            break;
        case 1: in->data32 = nullptr, in->data64 = nullptr; break;
        case 2: out->data32 = nullptr, out->data64 = nullptr; break;
        default: break;
        }
    }

    clap::Process process{};
    // -1 a quarter of the time; otherwise shifting the 64-bit draw right by two keeps it a
    // non-negative int64.
    process.steadyTime = random() % 4 == 0 ? -1 : std::int64_t(random() >> 2);
    process.framesCount = frames;
    // Half the time there is no transport; otherwise a bare block of kTransportSize bytes is
    // passed.
    process.transport = random() % 2 ? nullptr : reinterpret_cast<const clap::TransportEvent*>(blocks_.Make(kTransportSize));
    // One port per direction when the rules are kept; broken calls give 0 to 2.
    const unsigned ports = keepsRules ? 1 : unsigned(random() % 3);
    // With no ports the buffer pointers are still passed half the time.
    process.audioInputs = ports > 0 || random() % 2 ? in : nullptr;
    process.audioOutputs = ports > 0 || random() % 2 ? out : nullptr;
    process.audioInputsCount = process.audioOutputsCount = ports;
    std::vector<ClapThroughEvent> through;
    bool sorted = true;
    int eventCount = 0;
    // The maker fills `through` with what must come out, says whether its list is sorted, and
    // counts its events.
    process.inEvents = ClapEventListMaker(blocks_).Make(random, frames, through, sorted, eventCount);
    // Without an input list nothing may pass through, so the expectations go too.
    if (!keepsRules && random() % 2) process.inEvents = nullptr, through.clear();
    // One call in 16 leaves room for only 0 to 3 output events.
    const std::size_t room = random() % 16 == 0 ? std::size_t(random() % 4) : 4096;
    process.outEvents = output_.Begin(room);

    const std::int32_t status = plugin_->process(plugin_, &process);
    ++counts_.processCalls;
    counts_.eventsIn += eventCount;
    counts_.eventsOut += std::int64_t(output_.Count());

    // An unsorted input gives Check no order to hold the output to.
    output_.Check(frames, ranges_, sorted ? &through : nullptr);
    // Error status and audio are judged only when the plugin is active, processing and given a
    // sound call.
    if (proper && keepsRules) {
        Require(status != clap::kProcessError, "a sound process call answers no error");
        Require(wide ? PassedThrough(*in, *out, original64, frames) : PassedThrough(*in, *out, original32, frames),
                "audio passes through bit for bit");
    }
    // Everything this call handed the plugin came from blocks_.
    blocks_.Clear();
}
