/*
 * Adapts a byte vector to the CLAP stream records that a plugin uses to save and load its state.
 * Each object embeds its clap record with `ctx` pointing back at the object, and the static Write
 * and Read callbacks recover the object from it by cast. A copy of the object would keep a record
 * that still points at the original. Both directions cap every transfer at `step` bytes, so the
 * plugin has to repeat its calls until all its data has moved.
 */
#pragma once

#include "clap/ClapInterface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The state streams of the project's CLAP host. Like some hosts, they move at most `step`
// bytes per call, so a plugin that does not loop loses data visibly.
class ClapOutputStream {
public:
    explicit ClapOutputStream(std::size_t step) : step_(step) {}
    const clap::OStream* Stream() const { return &stream_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    static std::int64_t Write(const clap::OStream* stream, const void* buffer, std::uint64_t size) {
        auto& self = *static_cast<ClapOutputStream*>(stream->ctx);
        if (buffer == nullptr && size > 0) return -1;
        // At most step bytes are accepted and the count is returned. For example, with step 4 and
        // size 10, it appends 4 and returns 4, and the plugin must write the remaining 6 in later
        // calls.
        const std::size_t count = std::size_t(std::min<std::uint64_t>(size, self.step_));
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        self.bytes_.insert(self.bytes_.end(), bytes, bytes + count);
        return std::int64_t(count);
    }

    std::size_t step_;
    std::vector<std::uint8_t> bytes_;
    clap::OStream stream_{this, &Write};
};

class ClapInputStream {
public:
    ClapInputStream(std::vector<std::uint8_t> bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
    const clap::IStream* Stream() const { return &stream_; }

private:
    static std::int64_t Read(const clap::IStream* stream, void* buffer, std::uint64_t size) {
        auto& self = *static_cast<ClapInputStream*>(stream->ctx);
        if (buffer == nullptr && size > 0) return -1;
        // The count is limited by the request, the step and the bytes left. Once position_ reaches
        // the end, the count is 0, which tells the plugin that the stream is exhausted.
        const std::size_t count =
            std::size_t(std::min<std::uint64_t>({size, self.step_, self.bytes_.size() - self.position_}));
        if (count > 0) std::memcpy(buffer, self.bytes_.data() + self.position_, count);
        self.position_ += count;
        return std::int64_t(count);
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t step_;
    std::size_t position_ = 0;
    clap::IStream stream_{this, &Read};
};
