#pragma once

#include "clap/ClapInterface.h"

#include <cstdint>
#include <vector>

// A state stream as a stingy or broken host gives it: it moves at most `step` bytes a call,
// and from byte `troubleAt` on it fails (-1), ends early (0) or claims one byte more than
// it moved. Checks that the plugin asks for bytes sensibly.
class ClapStateStream {
public:
    enum class Trouble { kNone, kFails, kEndsEarly, kClaimsMore };

    ClapStateStream(std::vector<std::uint8_t> bytes, std::size_t step, Trouble trouble, std::size_t troubleAt);

    const clap::OStream* Out() const { return &out_; }
    const clap::IStream* In() const { return &in_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    bool Troubled() const { return troubled_; }

private:
    static std::int64_t Write(const clap::OStream* stream, const void* buffer, std::uint64_t size);
    static std::int64_t Read(const clap::IStream* stream, void* buffer, std::uint64_t size);
    // What the call moves, or -1/0 when the trouble begins.
    std::int64_t Move(std::uint64_t asked, std::size_t available, std::int64_t& answer);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::size_t step_;
    Trouble trouble_;
    std::size_t troubleAt_;
    bool troubled_ = false;
    clap::OStream out_{this, &Write};
    clap::IStream in_{this, &Read};
};
