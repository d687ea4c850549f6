#pragma once

#include "core/IParameter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The program file (".fxp") in its parameter-list form: a big-endian header identifying the
// plugin, then every parameter's normalized value as a big-endian 32-bit float.
namespace program_file {

constexpr std::size_t kHeaderSize = 56;
constexpr std::size_t kProgramNameSize = 28;

std::vector<std::uint8_t> Encode(const std::vector<IParameter>& parameters,
                                 std::int32_t pluginId, std::int32_t pluginVersion,
                                 const char* programName);

// Applies the values of a file to the parameters by position. False, with nothing changed,
// when the file is not a parameter-list program of this plugin. Parameters that the file has
// no value for, and values that are not numbers, keep what they had.
bool Decode(const std::vector<std::uint8_t>& file, std::int32_t pluginId,
            std::vector<IParameter>& parameters, char (&programName)[kProgramNameSize + 1]);

}  // namespace program_file
