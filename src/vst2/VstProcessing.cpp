// The channels of a VST instance and the processing of the host's buffers through them.
#include "vst2/IEffectVST.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

// Splits a space-separated list such as "2-2 1-2" into pairs appended to ioPairs_, which is not
// cleared. A piece not of the form %d-%d becomes a default pair. The loop also runs once past the
// last space, so a trailing space, an empty text or a null text each add one default pair.
void IEffectVST::ParseChannelIO(const char* text) {
    const std::string list = text ? text : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(' ', start), list.size());
        const std::string piece = list.substr(start, end - start);
        ChannelIOPair pair;
        if (std::sscanf(piece.c_str(), "%d-%d", &pair.inputs, &pair.outputs) != 2) pair = {};
        ioPairs_.push_back(pair);
        start = end + 1;
    }
}

// Sizes the channels to the largest counts over all pairs: "1-1 2-2 0-4" gives 2 inputs and 4
// outputs. The pointer arrays start null until SetBlockSize or an attach step fills them.
void IEffectVST::CreateChannels() {
    int inputCount = 0;
    int outputCount = 0;
    for (const ChannelIOPair& pair : ioPairs_) {
        inputCount = std::max(inputCount, pair.inputs);
        outputCount = std::max(outputCount, pair.outputs);
    }
    inputs_.resize(std::size_t(inputCount));
    outputs_.resize(std::size_t(outputCount));
    inputPointers_.assign(inputs_.size(), nullptr);
    outputPointers_.assign(outputs_.size(), nullptr);
    hostInputs_.assign(inputs_.size(), nullptr);
    hostOutputs_.assign(outputs_.size(), nullptr);
}

// A negative count matches any pair, so LegalIO(2, -1) asks whether any pair has 2 inputs.
bool IEffectVST::LegalIO(int inputs, int outputs) const {
    return std::any_of(ioPairs_.begin(), ioPairs_.end(), [&](const ChannelIOPair& pair) {
        return (inputs < 0 || pair.inputs == inputs) && (outputs < 0 || pair.outputs == outputs);
    });
}

int IEffectVST::DecimalVersion() const {
    // Takes the high 16 bits, the next 8 and the low 8: 0x00010203 gives 1*10000 + 2*100 + 3 =
    // 10203.
    return (version_ >> 16 & 0xFFFF) * 10000 + (version_ >> 8 & 0xFF) * 100 + (version_ & 0xFF);
}

void IEffectVST::SetBlockSize(int frames) {
    frames = std::max(frames, 0);
    blockSize_ = frames;
    // Without a block size the host's buffers are still processed, in pieces of a fixed size.
    const int piece = frames > 0 ? frames : kPieceWithoutBlockSize;
    // Scratch buffers are reallocated only when the piece size changes. After that, every pointer
    // is pointed back at its scratch buffer, since assign may move the storage. ProcessSingle and
    // ProcessDouble do nothing while pieceFrames_ is 0 or less.
    if (piece == pieceFrames_) return;
    for (auto* channels : {&inputs_, &outputs_}) {
        for (ChannelRecord& channel : *channels) channel.scratch.assign(std::size_t(piece), 0.0);
    }
    for (std::size_t i = 0; i < inputs_.size(); ++i) inputPointers_[i] = inputs_[i].scratch.data();
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        outputPointers_[i] = outputs_[i].scratch.data();
    }
    pieceFrames_ = piece;
}

void IEffectVST::LimitToStereo() {
    for (std::size_t i = 2; i < inputs_.size(); ++i) {
        inputs_[i].connected = false;
        inputPointers_[i] = inputs_[i].scratch.data();
    }
    if (outputs_.size() >= 3) {
        for (std::size_t i = 2; i < outputs_.size(); ++i) outputs_[i].connected = true;
    }
}

// Output i copies input i where one exists, and the other outputs are zeroed. memmove is used
// because the double path can hand over host buffers that alias.
void IEffectVST::ProcessBlock(double** inputs, double** outputs, int frames) {
    const std::size_t bytes = sizeof(double) * std::size_t(frames);
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        if (i < inputs_.size()) {
            if (outputs[i] != inputs[i]) std::memmove(outputs[i], inputs[i], bytes);
        } else {
            std::memset(outputs[i], 0, bytes);
        }
    }
}

bool IEffectVST::MidiKeyName(int /*key*/, char* text) {
    if (text) text[0] = '\0';
    return false;
}

// ---- Processing ----

namespace {
// The byte ranges [a, a+bytes) and [b, b+bytes) intersect. With 4 frames (16 bytes) and a at
// 0x1000, b at 0x100C overlaps while b at 0x1010 does not.
bool Overlap(const float* a, const float* b, int frames) {
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const std::uintptr_t bytes = sizeof(float) * std::uintptr_t(frames);
    return x < y + bytes && y < x + bytes;
}
}  // namespace

// An input that is not connected, or whose buffer the host left out, reads silence.
void IEffectVST::AttachSinglePrecision(float** inputs, float** outputs, int offset, int frames) {
    // Host buffers are counted only for connected channels, so the host's n-th buffer feeds the
    // n-th connected channel. With channels 0 and 2 connected, inputs[0] feeds 0 and inputs[1]
    // feeds 2.
    std::size_t hostInput = 0;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        ChannelRecord& channel = inputs_[i];
        inputPointers_[i] = channel.scratch.data();
        double* scratch = channel.scratch.data();
        const float* source =
            channel.connected && inputs ? inputs[hostInput++] : nullptr;
        if (!source) {
            std::fill(scratch, scratch + frames, 0.0);
            continue;
        }
        source += offset;
        for (int n = 0; n < frames; ++n) scratch[n] = source[n];
    }
    std::size_t hostOutput = 0;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        ChannelRecord& channel = outputs_[i];
        outputPointers_[i] = channel.scratch.data();
        // destination is cleared first so StoreSinglePrecision skips an unconnected output or one
        // with no host buffer.
        channel.destination = nullptr;
        if (!channel.connected) continue;
        float* destination = outputs ? outputs[hostOutput++] : nullptr;
        if (destination) channel.destination = destination + offset;
    }
}

// Converts each attached output back to float, adding onto the host's samples when accumulating.
// Clearing destination afterwards means a later store with no attach writes nothing.
void IEffectVST::StoreSinglePrecision(int frames, bool accumulate) {
    for (ChannelRecord& channel : outputs_) {
        if (!channel.destination) continue;
        float* destination = channel.destination;
        const double* source = channel.scratch.data();
        if (accumulate) {
            for (int n = 0; n < frames; ++n) destination[n] += float(source[n]);
        } else {
            for (int n = 0; n < frames; ++n) destination[n] = float(source[n]);
        }
        channel.destination = nullptr;
    }
}

// With no conversion needed, connected channels point straight into the host buffers at offset.
// Only absent channels use scratch: inputs are zeroed, and unconnected outputs write into scratch
// that is never read back.
void IEffectVST::AttachDoublePrecision(double** inputs, double** outputs, int offset,
                                        int frames) {
    std::size_t hostInput = 0;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        double* source = inputs_[i].connected && inputs ? inputs[hostInput++] : nullptr;
        if (source) {
            inputPointers_[i] = source + offset;
        } else {
            double* scratch = inputs_[i].scratch.data();
            std::fill(scratch, scratch + frames, 0.0);
            inputPointers_[i] = scratch;
        }
    }
    std::size_t hostOutput = 0;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        double* destination = outputs_[i].connected && outputs ? outputs[hostOutput++] : nullptr;
        outputPointers_[i] = destination ? destination + offset : outputs_[i].scratch.data();
    }
}

// Input i to output i straight in the host's buffers, no conversion: the same samples as the
// way through double precision. False (nothing done) when an output overlaps another
// channel's input or its own only in part: then only the copy through the scratch buffers
// reads every input before any output is written.
bool IEffectVST::PassSingleThrough(float** inputs, float** outputs, int frames,
                                    bool accumulate) {
    std::size_t hostInput = 0;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        hostInputs_[i] = inputs_[i].connected && inputs ? inputs[hostInput++] : nullptr;
    }
    std::size_t hostOutput = 0;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        hostOutputs_[i] = outputs_[i].connected && outputs ? outputs[hostOutput++] : nullptr;
    }
    // Checks every connected output against every connected input, except an output that is
    // exactly its own input. Any overlap gives up before a sample is written.
    for (std::size_t o = 0; o < hostOutputs_.size(); ++o) {
        if (!hostOutputs_[o]) continue;
        for (std::size_t i = 0; i < hostInputs_.size(); ++i) {
            const float* input = hostInputs_[i];
            if (!input || (i == o && input == hostOutputs_[o])) continue;
            if (Overlap(input, hostOutputs_[o], frames)) return false;
        }
    }
    const std::size_t bytes = sizeof(float) * std::size_t(frames);
    for (std::size_t o = 0; o < hostOutputs_.size(); ++o) {
        float* destination = hostOutputs_[o];
        if (!destination) continue;
        const float* source = o < hostInputs_.size() ? hostInputs_[o] : nullptr;
        // Accumulating adds each input onto its output and leaves an output without an input as it
        // was. Replacing zeroes such an output instead, and an output that already is its input
        // needs no copy.
        if (accumulate) {
            if (source) {
                for (int n = 0; n < frames; ++n) destination[n] += source[n];
            }
        } else if (!source) {
            std::memset(destination, 0, bytes);
        } else if (source != destination) {
            std::memcpy(destination, source, bytes);
        }
    }
    return true;
}

void IEffectVST::ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate) {
    // A zero or negative frame count, or no piece size yet, does nothing.
    if (frames <= 0 || pieceFrames_ <= 0) return;
    // The direct path is tried only when PassesAudioThrough holds. Otherwise, or when that path
    // refuses, the buffers are processed piece by piece.
    if (PassesAudioThrough() && PassSingleThrough(inputs, outputs, frames, accumulate)) return;
    // 1000 frames with 256-frame pieces go through as 256, 256, 256 and 232.
    for (int offset = 0; offset < frames; offset += pieceFrames_) {
        const int piece = std::min(pieceFrames_, frames - offset);
        AttachSinglePrecision(inputs, outputs, offset, piece);
        ProcessBlock(inputPointers_.data(), outputPointers_.data(), piece);
        StoreSinglePrecision(piece, accumulate);
    }
}

// The same piecewise loop, with no accumulating variant and no direct path.
void IEffectVST::ProcessDouble(double** inputs, double** outputs, int frames) {
    if (frames <= 0 || pieceFrames_ <= 0) return;
    for (int offset = 0; offset < frames; offset += pieceFrames_) {
        const int piece = std::min(pieceFrames_, frames - offset);
        AttachDoublePrecision(inputs, outputs, offset, piece);
        ProcessBlock(inputPointers_.data(), outputPointers_.data(), piece);
    }
}

