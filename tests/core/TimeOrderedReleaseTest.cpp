/*
 * Checks ReleaseDue, which merges several sources, each offering Peek and Pop, into one stream
 * ordered by offset. The test covers ties, the inclusive bound, and sources that keep their
 * position between calls. ListedSource serves fixed offsets and marks its messages through data1.
 */
#include "core/TimeOrderedRelease.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A source whose messages are due at fixed offsets; data1 tells the sources apart.
class ListedSource {
public:
    ListedSource(std::uint8_t name, std::vector<std::int32_t> offsets) : name_(name), offsets_(std::move(offsets)) {}
    // Reports the next offset without consuming it; returns false once the list is used up.
    bool Peek(std::int32_t& offset) const {
        if (next_ >= offsets_.size()) return false;
        offset = offsets_[next_];
        return true;
    }
    // Consumes the next offset; data1 carries the source's name.
    IMidiMessage Pop() { return {offsets_[next_++], 0xB0, name_, 0}; }

private:
    std::uint8_t name_;
    std::vector<std::int32_t> offsets_;
    std::size_t next_ = 0;
};

struct Sent {
    std::int32_t offset;
    int source;
    bool operator==(const Sent&) const = default;
};

TEST(TimeOrderedRelease, ReleasesWhatIsDueEarliestFirstAndTheFirstSourceOnATie) {
    ListedSource first(1, {5, 10, 40});
    ListedSource second(2, {0, 10, 20, 70});
    std::vector<Sent> sent;
    auto send = [&](const IMidiMessage& message) { sent.push_back({message.offset, message.data1}); };

    // Up to 9, both sources' messages at 0 and 5 go out, and the messages at 10 stay queued for
    // the next call.
    ReleaseDue(9, send, first, second);
    EXPECT_EQ(sent, (std::vector<Sent>{{0, 2}, {5, 1}}));
    sent.clear();
    ReleaseDue(40, send, first, second);  // "until" is included
    EXPECT_EQ(sent, (std::vector<Sent>{{10, 1}, {10, 2}, {20, 2}, {40, 1}}));
    sent.clear();
    ReleaseDue(63, send, first, second);
    EXPECT_TRUE(sent.empty());  // 70 lies in a later block
    // A bound below every remaining offset releases nothing.
    ReleaseDue(-1, send, first, second);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
