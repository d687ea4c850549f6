/*
 * Checks ProjectStateCodec's Encode and Decode against the version-1 bytes kept below. The layout
 * is a 4-byte magic, a version, a transmit flag and two counts, all 4-byte little-endian, followed
 * by 8-byte doubles: the values first, then the layout values. The tests cover a round trip,
 * layout counts below and above GuiLayoutValues::kCount, a table of corruptions with the Result
 * each must give, and every truncated prefix. Each refusal starts from Sample(), whose fields
 * differ from kVersion1, so a refused Decode can be shown to leave the state untouched.
 */
#include "core/ProjectStateCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Result = ProjectStateCodec::Result;

// Copies only when there are bytes, because data() of an empty vector may be null and memcpy with
// a null pointer is undefined even for zero bytes.
StateChunk ChunkOf(const std::vector<std::uint8_t>& bytes) {
    StateChunk chunk;
    chunk.Resize(bytes.size());
    if (!bytes.empty()) std::memcpy(chunk.Data(), bytes.data(), bytes.size());
    return chunk;
}

std::vector<std::uint8_t> BytesOf(const StateChunk& chunk) {
    return std::vector<std::uint8_t>(chunk.Data(), chunk.Data() + chunk.Size());
}

std::vector<std::uint8_t> Encoded(const ProjectState& state) {
    StateChunk chunk;
    ProjectStateCodec::Encode(state, chunk);
    return BytesOf(chunk);
}

// Differs from kVersion1 in every field, including transmitOnLoad being false, so any field Decode
// leaves unwritten shows up.
ProjectState Sample() {
    ProjectState state;
    state.values = {3, 0, 24, 1, 0, 2, 0.5, 127};
    state.layout.values = {0, 400, 362, 200, 181, 1600, 1448};
    state.transmitOnLoad = false;
    return state;
}

void Overwrite(std::vector<std::uint8_t>& bytes, std::size_t at, const void* value, std::size_t size) {
    std::memcpy(bytes.data() + at, value, size);
}

// Version 1 as a host's project keeps it: this must stay readable by every later version.
const std::vector<std::uint8_t> kVersion1 = {
    0x4D, 0x56, 0x43, 0x53, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // "MVCS", 1, transmit on
    0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,                          // 2 values, 7 layout
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x40,                          // 16.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x5F, 0x40,                          // 127.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // layout: 0.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x79, 0x40,                          // 400.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x76, 0x40,                          // 362.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF,                          // -1.0 (four times)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF,
};

TEST(ProjectStateCodec, WritesVersion1BytesAndReadsThemBack) {
    ProjectState state;
    state.values = {16, 127};
    state.layout.values = {0, 400, 362, -1, -1, -1, -1};
    // Encode must reproduce the stored version-1 bytes exactly.
    EXPECT_EQ(Encoded(state), kVersion1);

    // Decoding into Sample() proves that every field, including the transmit flag, is overwritten.
    ProjectState read = Sample();
    ASSERT_EQ(ProjectStateCodec::Decode(ChunkOf(kVersion1), read), Result::kRead);
    EXPECT_EQ(read.values, state.values);
    EXPECT_EQ(read.layout.values, state.layout.values);
    EXPECT_TRUE(read.transmitOnLoad);

    const ProjectState sample = Sample();
    ASSERT_EQ(ProjectStateCodec::Decode(ChunkOf(Encoded(sample)), read), Result::kRead);
    EXPECT_EQ(read.values, sample.values);
    EXPECT_EQ(read.layout.values, sample.layout.values);
    EXPECT_FALSE(read.transmitOnLoad);
}

TEST(ProjectStateCodec, ReadsFewerOrMoreLayoutValuesThanItKeeps) {
    // Keeps the 20-byte header, the two values and three layout doubles, then sets the layout
    // count at offset 16 to 3; the four entries not in the chunk read as -1.
    std::vector<std::uint8_t> bytes(kVersion1.begin(), kVersion1.begin() + 20 + 2 * 8 + 3 * 8);
    const std::int32_t three = 3;
    Overwrite(bytes, 16, &three, 4);
    ProjectState read;
    ASSERT_EQ(ProjectStateCodec::Decode(ChunkOf(bytes), read), Result::kRead);
    EXPECT_EQ(read.layout.values, (std::array<double, GuiLayoutValues::kCount>{0, 400, 362, -1, -1, -1, -1}));

    bytes = kVersion1;
    // A layout count of 9 with two extra 1e12 doubles appended: the surplus past kCount is read
    // without disturbing the kept entries.
    const std::int32_t nine = 9;
    Overwrite(bytes, 16, &nine, 4);
    const double huge = 1e12;
    for (int i = 0; i < 2; ++i) {
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&huge),
                     reinterpret_cast<const std::uint8_t*>(&huge) + 8);
    }
    ASSERT_EQ(ProjectStateCodec::Decode(ChunkOf(bytes), read), Result::kRead);
    EXPECT_EQ(read.layout.values[2], 362);
}

// One corruption of kVersion1: `change` is written at `at`, the result is then cut to `keep`
// bytes, and Decode must answer `expected`.
struct Refusal {
    std::string name;
    std::size_t at;  // where the change goes; SIZE_MAX: none
    std::vector<std::uint8_t> change;
    std::size_t keep;  // bytes kept: SIZE_MAX = all
    Result expected;
};

constexpr std::size_t kAll = SIZE_MAX;

std::vector<std::uint8_t> Bytes(double value) {
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

// Offsets follow the layout: version at 4, flag at 8, value count at 12, layout count at 16,
// values from 20. 0x80 at byte 7 makes the version negative; 0x10 at byte 13 or 17 raises a count
// by 4096.
const Refusal kRefusals[] = {
    {"empty", kAll, {}, 0, Result::kTruncated},
    {"half a magic", kAll, {}, 2, Result::kTruncated},
    {"no version", kAll, {}, 6, Result::kTruncated},
    {"no counts", kAll, {}, 12, Result::kTruncated},
    {"a value short", kAll, {}, 20 + 8, Result::kTruncated},
    {"a byte short", kAll, {}, kVersion1.size() - 1, Result::kTruncated},
    {"other magic", 0, {0x4D, 0x56, 0x43, 0x54}, kAll, Result::kForeign},
    {"a few other bytes", 0, {0x12, 0x00}, 2, Result::kForeign},
    {"the VST 2.4 chunk's start", 0, {0x13, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}, kAll, Result::kForeign},
    {"version 0", 4, {0x00}, kAll, Result::kForeign},
    {"version 2", 4, {0x02}, kAll, Result::kNewerVersion},
    {"negative version", 7, {0x80}, kAll, Result::kForeign},
    {"unknown flag", 8, {0x03}, kAll, Result::kDamaged},
    {"negative value count", 15, {0xFF}, kAll, Result::kDamaged},
    {"huge value count", 13, {0x10}, kAll, Result::kDamaged},
    {"huge layout count", 17, {0x10}, kAll, Result::kDamaged},
    {"NaN value", 20, Bytes(std::numeric_limits<double>::quiet_NaN()), kAll, Result::kDamaged},
    {"infinite value", 28, Bytes(std::numeric_limits<double>::infinity()), kAll, Result::kDamaged},
    {"a byte too many", kVersion1.size(), {0x00}, kAll, Result::kDamaged},
};

TEST(ProjectStateCodec, RefusesBadStatesAndKeepsTheValues) {
    for (const Refusal& refusal : kRefusals) {
        std::vector<std::uint8_t> bytes = kVersion1;
        if (refusal.at != kAll) {
            // Only ever grows the copy, so a change at kVersion1.size() appends a byte.
            bytes.resize(std::max(bytes.size(), refusal.at + refusal.change.size()));
            Overwrite(bytes, refusal.at, refusal.change.data(), refusal.change.size());
        }
        // The cut comes after the overwrite, so "a few other bytes" leaves only the two bytes
        // written.
        if (refusal.keep != kAll) bytes.resize(refusal.keep);
        ProjectState state = Sample();
        EXPECT_EQ(ProjectStateCodec::Decode(ChunkOf(bytes), state), refusal.expected) << refusal.name;
        EXPECT_EQ(state.values, Sample().values) << refusal.name;
        EXPECT_EQ(state.layout.values, Sample().layout.values) << refusal.name;
        // kVersion1 has the flag on, so a partial read would turn it true.
        EXPECT_FALSE(state.transmitOnLoad) << refusal.name;
    }
}

TEST(ProjectStateCodec, EveryShorterPrefixIsRefused) {
    const std::vector<std::uint8_t> whole = Encoded(Sample());
    // Every prefix from 0 to size - 1 bytes must be refused as truncated, and a fresh state must
    // keep its values empty.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        ProjectState state;
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(ProjectStateCodec::Decode(ChunkOf(prefix), state), Result::kTruncated) << size;
        EXPECT_TRUE(state.values.empty());
    }
}

}  // namespace
