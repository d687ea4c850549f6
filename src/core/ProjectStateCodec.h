#pragma once

#include "core/GuiLayoutValues.h"
#include "core/StateChunk.h"

#include <cstdint>
#include <vector>

// What a host's project keeps of the panel.
struct ProjectState {
    std::vector<double> values;  // by parameter index, every parameter
    GuiLayoutValues layout;
    bool transmitOnLoad = true;
};

// Reads and writes the panel's state in a host's project. Little-endian, version 1:
//   int32  magic 0x5343564D ("MVCS" as bytes)
//   int32  version (1)
//   int32  flags: bit 0 = "Transmit on project load"; the other bits are 0
//   int32  value count N (0..kMostValues)
//   int32  layout value count L (0..kMostLayoutValues)
//   N doubles  the parameter values by index (finite)
//   L doubles  the editor's layout values
// Nothing follows. A later version keeps this start and appends its own fields, so it reads
// every older state; a state of a newer version than the reader's is refused.
class ProjectStateCodec {
public:
    enum class Result { kRead, kTruncated, kForeign, kNewerVersion, kDamaged };

    static constexpr std::int32_t kMagic = 0x5343564D;
    static constexpr std::int32_t kVersion = 1;
    static constexpr std::int32_t kMostValues = 256;
    static constexpr std::int32_t kMostLayoutValues = 64;
    static constexpr std::size_t kLongestState = 5 * 4 + (kMostValues + kMostLayoutValues) * 8;

    static void Encode(const ProjectState& state, StateChunk& chunk);
    // Fills `state` only when the result is kRead; otherwise leaves it as it was.
    static Result Decode(const StateChunk& chunk, ProjectState& state);
    // A sentence that says why a state was refused, for a log.
    static const char* Describe(Result result);
};
