#pragma once

#include <cstddef>
#include <cstdint>

// The readers of outside bytes, each fed one input. They check what must hold after any
// input and abort when it does not, so a fuzzer and the regression test see the same fault.
void FuzzProgramFile(const std::uint8_t* data, std::size_t size);
void FuzzStateChunk(const std::uint8_t* data, std::size_t size);
void FuzzSettingsFile(const std::uint8_t* data, std::size_t size);
