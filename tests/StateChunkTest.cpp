/*
 * Tests the state chunks the instance hands out and takes back through effGetChunk and
 * effSetChunk, with index 1 for the program chunk and 0 for the bank chunk, and the bounded reads
 * of StateChunk. The helpers copy a chunk out of the instance or build one from doubles, so each
 * case compares plain byte lists. A program chunk is the 8-byte header, 12 bytes of counts and
 * seven layout doubles: 8 + 12 + 7 * 8 = 76 bytes, with the values starting at offset 20.
 */
#include "FakeHost.h"
#include "core/StateChunk.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vst;

namespace {

using ByteList = std::vector<std::uint8_t>;

ByteList GetChunk(Instance& instance, int index) {
    void* data = nullptr;
    // The instance answers with the size and points data at its bytes; a size of zero or less, or
    // no pointer, gives an empty list.
    const VstIntPtr size = instance.Dispatch(effGetChunk, index, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return ByteList(bytes, bytes + size);
}

// bytes is taken by value, so its buffer lives for the whole call.
VstIntPtr SetChunk(Instance& instance, int index, ByteList bytes) {
    return instance.Dispatch(effSetChunk, index, VstIntPtr(bytes.size()), bytes.data());
}

ByteList Doubles(std::initializer_list<double> values) {
    ByteList bytes;
    for (double value : values) {
        std::uint8_t raw[8];
        std::memcpy(raw, &value, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
}

ByteList Concat(ByteList a, const ByteList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const ByteList kHeader = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
// The byte at offset 8 of the counts is the number of values: 7 here, and 9 in the case with nine.
const ByteList kCounts = {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};

TEST(StateChunkReads, StopAtTheEndOfTheData) {
    StateChunk chunk;
    chunk.PutInt32(-5);
    chunk.PutDouble(2.5);
    std::int32_t integer = 1;
    double real = 1;
    EXPECT_EQ(chunk.GetInt32(0, integer), 4);
    EXPECT_EQ(integer, -5);
    // A double read at 4 ends at 12, the end of the data. Read from 5 it would need 13 bytes, so
    // it fails with -1 and zeroes the result.
    EXPECT_EQ(chunk.GetDouble(4, real), 12);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(chunk.GetDouble(5, real), -1);
    EXPECT_EQ(real, 0.0);
    EXPECT_EQ(chunk.GetInt32(-1, integer), -1);
    EXPECT_EQ(chunk.GetInt32(12, integer), -1);
    EXPECT_EQ(chunk.GetInt32(1 << 30, integer), -1);
}

TEST(StateChunks, ProgramChunkCarriesTheLayoutValuesAndBankChunkTheHeader) {
    Instance instance;
    const ByteList program = GetChunk(instance, 1);
    EXPECT_EQ(program, Concat(Concat(kHeader, kCounts), Doubles({-1, -1, -1, -1, -1, -1, -1})));
    EXPECT_EQ(program.size(), 76u);
    EXPECT_EQ(GetChunk(instance, 0), kHeader);
}

TEST(StateChunks, ReadingBackChangesNoSettingAndSendsNothing) {
    Instance instance;
    instance.EditorChange(12, 0.5);
    const std::string before = instance.Text(effGetParamDisplay, 12);
    const std::size_t messages = instance.host.midiOut.size();
    EXPECT_EQ(SetChunk(instance, 1, GetChunk(instance, 1)), 1);
    EXPECT_EQ(SetChunk(instance, 0, kHeader), 1);
    EXPECT_EQ(instance.Text(effGetParamDisplay, 12), before);
    EXPECT_EQ(instance.host.midiOut.size(), messages);
}

TEST(StateChunks, LayoutValuesAreClampedAndCutChunksFail) {
    // The stored lists show the clamping: -50 becomes -1 and 5e9 becomes 1e6, while 1000000 is
    // kept.
    const ByteList layout = Doubles({3, 400, 362, -50, 5e9, 0, 1000000});
    const ByteList whole = Concat(Concat(kHeader, kCounts), layout);
    const struct {
        const char* what;
        ByteList chunk;
        VstIntPtr answer;
        std::vector<double> stored;
    } cases[] = {
        {"whole", whole, 1, {3, 400, 362, -1, 1e6, 0, 1e6}},
        {"without header", Concat(kCounts, layout), 1, {3, 400, 362, -1, 1e6, 0, 1e6}},
        {"cut in value 3", ByteList(whole.begin(), whole.begin() + 20 + 20), 0,
         {3, 400, 0, -1, -1, -1, -1}},
        {"empty", {}, 0, {-1, -1, -1, -1, -1, -1, -1}},
        {"header only", kHeader, 0, {-1, -1, -1, -1, -1, -1, -1}},
        {"more than seven values",
         Concat(Concat(kHeader, {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}), Concat(layout, Doubles({8, 9}))),
         1, {3, 400, 362, -1, 1e6, 0, 1e6}},
    };
    for (const auto& c : cases) {
        Instance instance;
        // The cut case holds 40 bytes: 20 of header and counts, two doubles and half a third. It
        // answers 0, keeps the first two values, zeroes the third and leaves the rest at -1.
        EXPECT_EQ(SetChunk(instance, 1, c.chunk), c.answer) << c.what;
        const ByteList stored = GetChunk(instance, 1);
        EXPECT_EQ(ByteList(stored.begin() + 20, stored.end()),
                  Doubles({c.stored[0], c.stored[1], c.stored[2], c.stored[3], c.stored[4],
                           c.stored[5], c.stored[6]}))
            << c.what;
    }
}

TEST(StateChunks, HostileSizesAreRefused) {
    Instance instance;
    std::uint8_t byte = 0;
    // A negative size, or a size with no data, is refused with 0, as is a request for a chunk with
    // nowhere to put its pointer.
    EXPECT_EQ(instance.Dispatch(effSetChunk, 1, -8, &byte), 0);
    EXPECT_EQ(instance.Dispatch(effSetChunk, 1, 8, nullptr), 0);
    EXPECT_EQ(instance.Dispatch(effGetChunk, 1, 0, nullptr), 0);
}

}  // namespace
