/*
 * Lays the panel's state out as five int32 header words, then the parameter values and the layout
 * values, through StateChunk. Decode checks each header word in turn, sizes the body from the two
 * counts and reads into a local copy, so any result but kRead leaves the caller's state as it was.
 */
#include "core/ProjectStateCodec.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr std::int32_t kTransmitOnLoadFlag = 1 << 0;

}  // namespace

void ProjectStateCodec::Encode(const ProjectState& state, StateChunk& chunk) {
    chunk.Clear();
    chunk.PutInt32(kMagic);
    chunk.PutInt32(kVersion);
    chunk.PutInt32(state.transmitOnLoad ? kTransmitOnLoadFlag : 0);
    chunk.PutInt32(std::int32_t(state.values.size()));
    chunk.PutInt32(GuiLayoutValues::kCount);
    for (double value : state.values) chunk.PutDouble(value);
    for (double value : state.layout.values) chunk.PutDouble(value);
}

ProjectStateCodec::Result ProjectStateCodec::Decode(const StateChunk& chunk, ProjectState& state) {
    std::int32_t magic = 0, version = 0, flags = 0, valueCount = 0, layoutCount = 0;
    int position = chunk.GetInt32(0, magic);
    if (position < 0) {
        const std::int32_t wanted = kMagic;
        // With fewer than four bytes, bytes matching the start of the magic count as a cut-off
        // state, anything else as foreign.
        const bool startsLikeOurs = chunk.Size() == 0 || std::memcmp(chunk.Data(), &wanted, chunk.Size()) == 0;
        return startsLikeOurs ? Result::kTruncated : Result::kForeign;
    }
    if (magic != kMagic) return Result::kForeign;
    position = chunk.GetInt32(position, version);
    if (position < 0) return Result::kTruncated;
    if (version < 1) return Result::kForeign;
    if (version > kVersion) return Result::kNewerVersion;
    position = chunk.GetInt32(position, flags);
    // A failed read returns -1, which makes each later read fail too, so one check after the three
    // reads is enough.
    position = chunk.GetInt32(position, valueCount);
    position = chunk.GetInt32(position, layoutCount);
    if (position < 0) return Result::kTruncated;
    if ((flags & ~kTransmitOnLoadFlag) != 0 || valueCount < 0 || valueCount > kMostValues ||
        layoutCount < 0 || layoutCount > kMostLayoutValues) {
        return Result::kDamaged;
    }
    // Both counts are bounded, so the sum cannot overflow; 2 values and 1 layout value need 20 + 3
    // * 8 = 44 bytes exactly.
    const std::size_t expected = std::size_t(position) + std::size_t(valueCount + layoutCount) * sizeof(double);
    if (chunk.Size() < expected) return Result::kTruncated;
    if (chunk.Size() > expected) return Result::kDamaged;

    ProjectState read;
    read.transmitOnLoad = (flags & kTransmitOnLoadFlag) != 0;
    read.values.resize(std::size_t(valueCount));
    for (double& value : read.values) {
        position = chunk.GetDouble(position, value);
        // A single NaN or infinite value refuses the whole state.
        if (!std::isfinite(value)) return Result::kDamaged;
    }
    for (int i = 0; i < layoutCount; ++i) {
        double value = 0.0;
        position = chunk.GetDouble(position, value);
        // Layout values beyond what this version keeps are read past and dropped.
        if (i < GuiLayoutValues::kCount) read.layout.values[std::size_t(i)] = GuiLayoutValues::Clamp(value);
    }
    state = std::move(read);
    return Result::kRead;
}

const char* ProjectStateCodec::Describe(Result result) {
    switch (result) {
        case Result::kRead: return "The state was read";
        case Result::kTruncated: return "The state ends too early";
        case Result::kForeign: return "The state is not one of Morvane Controller";
        case Result::kNewerVersion: return "The state comes from a newer version of Morvane Controller";
        case Result::kDamaged: return "The state is damaged";
    }
    return "";
}
