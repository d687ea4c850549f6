/*
 * Tests the loops that write a state chunk to a host output stream and read one back from a host
 * input stream, against a scripted fake host stream. The fake moves data in pieces of a chosen
 * size and can fail, stop, or report more bytes than it moved, so the tests check that the state
 * crosses whole at any piece size and that broken streams yield false, with the failed reads
 * checked here leaving the chunk empty.
 */
#include "clap/ClapStateStreamIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A host's stream: moves at most `step` bytes per call; after `failAfter` calls it answers
// `failure` (-1 for an error, 0 for a stream that stops), and it may claim more than it took.
struct HostStream {
    std::vector<std::uint8_t> bytes;
    std::size_t step = 1 << 20;
    int failAfter = -1;
    std::int64_t failure = -1;
    std::int64_t overclaim = 0;
    std::size_t position = 0;
    int calls = 0;

    // Returns the failure code on the call whose index equals failAfter (-1 never matches);
    // otherwise moves at most step bytes, fewer when a read reaches the end, and adds overclaim to
    // any nonzero count, so an exhausted read returns 0.
    std::int64_t Move(void* buffer, std::uint64_t size, bool reading) {
        if (calls++ == failAfter) return failure;
        std::size_t count = std::size_t(std::min<std::uint64_t>(size, step));
        if (reading) {
            count = std::min(count, bytes.size() - position);
            if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
            position += count;
        } else {
            bytes.insert(bytes.end(), static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + count);
        }
        return std::int64_t(count) + (count > 0 ? overclaim : 0);
    }
};

clap::OStream OutputOf(HostStream& host) {
    // A capture-free lambda, so it converts to the stream's function pointer, with the host object
    // carried in ctx; the const_cast only lets writing share Move, which then only reads the
    // buffer.
    return {&host, [](const clap::OStream* s, const void* buffer, std::uint64_t size) {
                return static_cast<HostStream*>(s->ctx)->Move(const_cast<void*>(buffer), size, false);
            }};
}

clap::IStream InputOf(HostStream& host) {
    return {&host, [](const clap::IStream* s, void* buffer, std::uint64_t size) {
                return static_cast<HostStream*>(s->ctx)->Move(buffer, size, true);
            }};
}

// 84 bytes give 21 int32 values; multiplying the index by 7919 makes the bytes vary, so a shifted
// or repeated piece fails the memcmp.
StateChunk ChunkOf(std::size_t size) {
    StateChunk chunk;
    for (std::size_t i = 0; i < size / 4; ++i) chunk.PutInt32(std::int32_t(i * 7919));
    return chunk;
}

TEST(ClapStateStreamIo, WritesAndReadsTheWholeStateInPieces) {
    const StateChunk state = ChunkOf(84);
    // Step 1 forces 84 calls, 7 splits the state into 12 pieces, 84 moves it at once and 4096
    // exceeds it.
    for (std::size_t step : {1u, 7u, 84u, 4096u}) {
        HostStream host;
        host.step = step;
        const clap::OStream out = OutputOf(host);
        ASSERT_TRUE(WriteWholeState(&out, state)) << step;
        ASSERT_EQ(host.bytes.size(), 84u);
        EXPECT_EQ(std::memcmp(host.bytes.data(), state.Data(), 84), 0);

        const clap::IStream in = InputOf(host);
        StateChunk read;
        ASSERT_TRUE(ReadWholeState(&in, 84, read)) << step;
        ASSERT_EQ(read.Size(), 84u);
        EXPECT_EQ(std::memcmp(read.Data(), state.Data(), 84), 0);
    }
}

TEST(ClapStateStreamIo, FailsCleanlyOnBadStreams) {
    const StateChunk state = ChunkOf(84);
    // With step 10, "error" moves 20 bytes and then fails on the third call, "stops taking"
    // accepts 10 and then returns 0, and the overclaim case reports 1010 for a 10-byte write.
    const struct {
        const char* name;
        int failAfter;
        std::int64_t failure;
        std::int64_t overclaim;
    } kWrites[] = {{"error", 2, -1, 0}, {"stops taking", 1, 0, 0}, {"claims more than asked", -1, 0, 1000}};
    for (const auto& c : kWrites) {
        HostStream host;
        host.step = 10;
        host.failAfter = c.failAfter;
        host.failure = c.failure;
        host.overclaim = c.overclaim;
        const clap::OStream out = OutputOf(host);
        EXPECT_FALSE(WriteWholeState(&out, state)) << c.name;
    }
    EXPECT_FALSE(WriteWholeState(nullptr, state));

    HostStream failing;
    failing.bytes.assign(state.Data(), state.Data() + state.Size());
    failing.step = 10;
    failing.failAfter = 3;
    const clap::IStream broken = InputOf(failing);
    // read starts non-empty, so the size check shows that a failed read clears it.
    StateChunk read = ChunkOf(8);
    EXPECT_FALSE(ReadWholeState(&broken, 84, read));
    EXPECT_EQ(read.Size(), 0u);

    HostStream longer;
    // One byte more than the 84 allowed must be refused rather than cut.
    longer.bytes.assign(85, 0);
    const clap::IStream tooLong = InputOf(longer);
    EXPECT_FALSE(ReadWholeState(&tooLong, 84, read));
    EXPECT_EQ(read.Size(), 0u);

    HostStream overclaiming;
    overclaiming.bytes.assign(20, 0);
    overclaiming.overclaim = 1000;
    const clap::IStream lying = InputOf(overclaiming);
    EXPECT_FALSE(ReadWholeState(&lying, 84, read));
    EXPECT_FALSE(ReadWholeState(nullptr, 84, read));

    // An empty stream counts as a successful read of zero bytes.
    HostStream empty;
    const clap::IStream nothing = InputOf(empty);
    EXPECT_TRUE(ReadWholeState(&nothing, 84, read));
    EXPECT_EQ(read.Size(), 0u);
}

}  // namespace
