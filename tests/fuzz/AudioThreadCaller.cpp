/*
 * Runs a worker thread that calls an AEffect's three process entry points with random block sizes
 * and buffers, and in a third of its rounds sends effProcessEvents first, until Stop is called.
 * Start stops any earlier worker, then seeds random_ from the seed it is given. Buffers and event
 * lists come from blocks_, which is cleared after each round and when the loop ends. counts_
 * records process calls per precision, event lists and event slots.
 */
#include "AudioThreadCaller.h"

#include "EventListMaker.h"
#include "SequenceCounts.h"

#include <algorithm>
#include <chrono>

using namespace vst;

void AudioThreadCaller::Start(AEffect* effect, std::uint64_t seed) {
    // Joining first matters: assigning to a std::thread that is still joinable calls
    // std::terminate.
    Stop();
    stopping_ = false;
    worker_ = std::thread([this, effect, seed] { Run(effect, seed); });
}

void AudioThreadCaller::Stop() {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
}

void AudioThreadCaller::Run(AEffect* effect, std::uint64_t seed) {
    random_.seed(seed);
    while (!stopping_) {
        if (random_() % 3 == 0) SendEvents(effect);
        Process(effect);
        // Frees the round's buffers so memory does not grow with the number of blocks.
        blocks_.Clear();
        // A real audio thread leaves the instance alone between its blocks now and then.
        if (random_() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random_() % 200));
    }
    blocks_.Clear();
}

// The sizes include 0, 1, negative counts from -1 to -1000, and sizes up to 4999.
int AudioThreadCaller::Frames() {
    switch (random_() % 8) {
    case 0: return 0;
    case 1: return 1;
    case 2: return -int(random_() % 1000) - 1;
    case 3: return int(random_() % 5000);
    case 4: return 256;
    case 5: return 1024;
    default: return int(random_() % 600);
    }
}

// An array of exactly `count` channel pointers, each to exactly `frames` samples; some are
// null, some are the same buffer as in `shared` (in place) and some overlap it by a few
// samples. Null with no channels asked for at all, or by chance.
template <typename Sample>
Sample** AudioThreadCaller::Channels(int count, int frames, Sample** shared) {
    // One array in sixteen is null.
    if (random_() % 16 == 0) return nullptr;
    auto** channels = blocks_.MakeOf<Sample*>(sizeof(Sample*) * std::size_t(count));
    const std::size_t length = std::size_t(std::max(frames, 0));
    for (int i = 0; i < count; ++i) {
        const unsigned how = random_() % 10;
        if (how == 0) {
            channels[i] = nullptr;
        } else if (how < 3 && shared && shared[i]) {
            channels[i] = shared[i];
        } else if (how == 3 && length > 0) {
            const std::size_t shift = 1 + random_() % 4;
            auto* both = blocks_.MakeOf<Sample>(sizeof(Sample) * (length + shift));
            // The input gets the start of the widened buffer and the output begins shift samples
            // in, so the two overlap.
            if (shared) shared[i] = both;
            channels[i] = both + shift;
        } else {
            auto* samples = blocks_.MakeOf<Sample>(sizeof(Sample) * length);
            // Samples from -1 to 1 in steps of a thousandth.
            for (std::size_t n = 0; n < length; ++n) samples[n] = Sample(int(random_() % 2001) - 1000) / 1000;
            channels[i] = samples;
        }
    }
    return channels;
}

void AudioThreadCaller::Process(AEffect* effect) {
    const int frames = Frames();
    const int inputs = std::max(effect->numInputs, 0);
    const int outputs = std::max(effect->numOutputs, 0);
    // 2 calls processDoubleReplacing, 0 calls process, 1 calls processReplacing.
    const unsigned precision = random_() % 3;
    if (precision == 2) {
        double** in = Channels<double>(inputs, frames, nullptr);
        double** out = Channels<double>(outputs, frames, in);
        effect->processDoubleReplacing(effect, in, out, frames);
    } else {
        float** in = Channels<float>(inputs, frames, nullptr);
        float** out = Channels<float>(outputs, frames, in);
        (precision == 0 ? effect->process : effect->processReplacing)(effect, in, out, frames);
    }
    ++counts_.processCalls[precision];
}

void AudioThreadCaller::SendEvents(AEffect* effect) {
    int slots = 0;
    // Make reports in `slots` how many events it put in the list, and that number is added to
    // counts_.
    VstEvents* list = EventListMaker(blocks_).Make(random_, slots);
    effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);
    ++counts_.eventLists;
    counts_.events += slots;
}
