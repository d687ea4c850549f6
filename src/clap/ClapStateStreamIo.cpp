/*
 * Loops over a host's stream until the whole state chunk is written, or read to the stream's end,
 * calling again after any short transfer.
 */
#include "clap/ClapStateStreamIo.h"

bool WriteWholeState(const clap::OStream* stream, const StateChunk& chunk) {
    if (stream == nullptr || stream->write == nullptr) return false;
    for (std::size_t written = 0; written < chunk.Size();) {
        const std::int64_t count = stream->write(stream, chunk.Data() + written, chunk.Size() - written);
        // A count larger than what was offered would push `written` past the chunk, so it is
        // refused like an error.
        if (count <= 0 || std::uint64_t(count) > chunk.Size() - written) return false;
        written += std::size_t(count);
    }
    return true;
}

bool ReadWholeState(const clap::IStream* stream, std::size_t longest, StateChunk& chunk) {
    chunk.Clear();
    if (stream == nullptr || stream->read == nullptr) return false;
    // One byte more than the longest state, so that a longer one shows.
    chunk.Resize(longest + 1);
    std::size_t size = 0;
    for (;;) {
        const std::int64_t count = stream->read(stream, chunk.Data() + size, chunk.Size() - size);
        if (count == 0) break;
        if (count < 0 || std::uint64_t(count) > chunk.Size() - size) {
            chunk.Clear();
            return false;
        }
        size += std::size_t(count);
        // With longest = 100 the buffer holds 101 bytes, and reaching 101 means the stream holds
        // more than allowed.
        if (size > longest) {
            chunk.Clear();
            return false;
        }
    }
    chunk.Resize(size);
    return true;
}
