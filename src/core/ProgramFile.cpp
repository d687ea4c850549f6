/*
 * Writes and reads the parameter-list program: a 56-byte header of big-endian words and a
 * zero-padded name, then one big-endian float per parameter. Encode writes normalized values;
 * Decode checks the identifying words and applies the floats back by position through
 * ApplyNormalized.
 */
#include "core/ProgramFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace program_file {

namespace {

constexpr std::uint32_t FourCharacters(const char (&text)[5]) {
    // First character in the high byte, so PutBigEndian writes them in text order.
    return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
           std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

constexpr std::uint32_t kChunkMagic = FourCharacters("CcnK");
constexpr std::uint32_t kParameterListMagic = FourCharacters("FxCk");
constexpr std::int32_t kFormatVersion = 1;

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

std::uint32_t BigEndianAt(const std::vector<std::uint8_t>& in, std::size_t offset) {
    return std::uint32_t(in[offset]) << 24 | std::uint32_t(in[offset + 1]) << 16 |
           std::uint32_t(in[offset + 2]) << 8 | std::uint32_t(in[offset + 3]);
}

}  // namespace

std::vector<std::uint8_t> Encode(const std::vector<IParameter>& parameters,
                                 std::int32_t pluginId, std::int32_t pluginVersion,
                                 const char* programName) {
    const auto count = std::uint32_t(parameters.size());
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + 4 * count);
    PutBigEndian(out, kChunkMagic);
    // Counts everything after the first two words: 56 - 8 + 4 per parameter, so 3 parameters give
    // 60 in a 68-byte file.
    PutBigEndian(out, 48 + 4 * count);
    PutBigEndian(out, kParameterListMagic);
    PutBigEndian(out, kFormatVersion);
    PutBigEndian(out, std::uint32_t(pluginId));
    PutBigEndian(out, std::uint32_t(pluginVersion));
    PutBigEndian(out, count);
    char name[kProgramNameSize] = {};
    // The name is cut to 27 bytes and zero-padded to its 28-byte field.
    if (programName) std::memcpy(name, programName, strnlen(programName, kProgramNameSize - 1));
    out.insert(out.end(), name, name + kProgramNameSize);
    for (const IParameter& parameter : parameters) {
        const auto normalized = float(parameter.NormalizedOf(parameter.value));
        PutBigEndian(out, std::bit_cast<std::uint32_t>(normalized));
    }
    return out;
}

bool Decode(const std::vector<std::uint8_t>& file, std::int32_t pluginId,
            std::vector<IParameter>& parameters, char (&programName)[kProgramNameSize + 1]) {
    // 20 bytes cover every word checked next, up to the plugin id at offset 16.
    if (file.size() < 20) return false;
    if (BigEndianAt(file, 0) != kChunkMagic || BigEndianAt(file, 12) != kFormatVersion ||
        BigEndianAt(file, 16) != std::uint32_t(pluginId)) {
        return false;
    }
    if (BigEndianAt(file, 8) != kParameterListMagic) return false;

    std::memset(programName, 0, sizeof programName);
    if (file.size() > 28) {
        // A short file gives a partial name; programName's extra byte keeps 28 bytes terminated.
        std::memcpy(programName, file.data() + 28, std::min(file.size() - 28, kProgramNameSize));
    }
    // The file's count word is not consulted: values are read by position until parameters or
    // bytes run out.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::size_t offset = kHeaderSize + 4 * i;
        if (offset + 4 > file.size()) break;
        const double normalized = std::bit_cast<float>(BigEndianAt(file, offset));
        if (!std::isfinite(normalized)) continue;
        parameters[i].ApplyNormalized(std::clamp(normalized, 0.0, 1.0));
    }
    return true;
}

}  // namespace program_file
