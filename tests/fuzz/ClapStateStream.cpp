/*
 * Write appends to bytes_ and Read copies out from position_. Both route each call through Move,
 * which clips the size and, once the bytes moved reach troubleAt, starts the chosen misbehaviour.
 */
#include "ClapStateStream.h"

#include "SequenceRequire.h"

#include <algorithm>
#include <cstring>

namespace {

// 1 << 24, so single requests above 16777216 bytes fail the check.
constexpr std::uint64_t kLargestAsk = 1u << 24;

}  // namespace

// A step of 0 is raised to 1, so every call can move at least one byte.
ClapStateStream::ClapStateStream(std::vector<std::uint8_t> bytes, std::size_t step, Trouble trouble,
                                 std::size_t troubleAt)
    : bytes_(std::move(bytes)), step_(std::max<std::size_t>(step, 1)), trouble_(trouble), troubleAt_(troubleAt) {}

// The number moved is the smallest of asked, step and available. For example, asking 100 with step
// 7 moves 7. Trouble starts once position plus moved reaches troubleAt: with position 7, step 7
// and troubleAt 10, 14 ≥ 10. Because position never falls, every later call is troubled too.
// Failing and ending early move nothing, while claiming more moves the bytes but answers one
// extra.
std::int64_t ClapStateStream::Move(std::uint64_t asked, std::size_t available, std::int64_t& answer) {
    const std::size_t moved = std::size_t(std::min<std::uint64_t>({asked, step_, available}));
    answer = std::int64_t(moved);
    if (trouble_ == Trouble::kNone || position_ + moved < troubleAt_) return std::int64_t(moved);
    troubled_ = true;
    switch (trouble_) {
    case Trouble::kFails: answer = -1; return 0;
    case Trouble::kEndsEarly: answer = 0; return 0;
    default: answer = std::int64_t(moved) + 1; return std::int64_t(moved);
    }
}

std::int64_t ClapStateStream::Write(const clap::OStream* stream, const void* buffer, std::uint64_t size) {
    auto& self = *static_cast<ClapStateStream*>(stream->ctx);
    Require(buffer != nullptr && size > 0 && size <= kLargestAsk, "the plugin writes bytes that are there");
    std::int64_t answer = 0;
    // A write may take everything asked, so only step and trouble limit it.
    const std::int64_t moved = self.Move(size, std::size_t(size), answer);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    self.bytes_.insert(self.bytes_.end(), bytes, bytes + moved);
    self.position_ += std::size_t(moved);
    return answer;
}

std::int64_t ClapStateStream::Read(const clap::IStream* stream, void* buffer, std::uint64_t size) {
    auto& self = *static_cast<ClapStateStream*>(stream->ctx);
    Require(buffer != nullptr && size > 0 && size <= kLargestAsk, "the plugin reads into room it has");
    std::int64_t answer = 0;
    // At the end of the bytes nothing is moved and, without trouble, the answer 0 marks end of
    // stream.
    const std::int64_t moved = self.Move(size, self.bytes_.size() - self.position_, answer);
    if (moved > 0) std::memcpy(buffer, self.bytes_.data() + self.position_, std::size_t(moved));
    self.position_ += std::size_t(moved);
    return answer;
}
