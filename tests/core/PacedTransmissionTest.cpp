/*
 * Checks that a paced transmission sends its list one control change per millisecond. The test
 * runs the list through the same block loop as the automation pacer and merges the two by time.
 * RunRequests turns each request into either a started list or a paced automation change; the loop
 * releases whatever is due before each event and at each block's end. Further tests cover rounding
 * at 44.1 kHz, a new list replacing the rest of an old one, and refusing lists too long for the
 * table.
 */
#include "PacedOutputRun.h"
#include "core/AutomationPacer.h"
#include "core/PacedTransmission.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A request to start a transmission of `count` control changes (controllers 40, 41, ...,
// value 100 + list number) at a time, or a host's change of setting 0 (controller 70).
struct Request {
    std::int64_t time;
    int count;
    int list = 0;
    // An automation request sends controller 70 with `value` through the pacer, and ignores count
    // and list.
    bool isAutomation = false;
    int value = 0;
};

// Values of 100 + list tell the lists apart in the expected output.
std::vector<IMidiMessage> List(int count, int list) {
    std::vector<IMidiMessage> messages;
    for (int i = 0; i < count; ++i) messages.push_back({0, 0xB0, std::uint8_t(40 + i), std::uint8_t(100 + list)});
    return messages;
}

std::vector<TimedControlChange> RunRequests(std::uint32_t frames, const std::vector<Request>& requests, double rate = 48000) {
    PacedTransmission transmission;
    AutomationPacer pacer;
    transmission.SetSampleRate(rate);
    pacer.SetSampleRate(rate);
    // Automation that the pacer accepts goes out at once; a list only starts here, and its
    // messages are released by ReleaseDue.
    auto handle = [&](const Request& request, std::int32_t offset, auto& send) {
        if (request.isAutomation) {
            const IMidiMessage change{offset, 0xB0, 70, std::uint8_t(request.value)};
            if (pacer.Change(0, change)) send(change);
            return;
        }
        const std::vector<IMidiMessage> messages = List(request.count, request.list);
        EXPECT_TRUE(transmission.Start(messages.data(), request.count, offset));
    };
    // Enough blocks to cover about 4000 samples plus two, well past the last of 18 messages at 10
    // + 17 × 48 = 826.
    return RunBlocks(frames, int(4000 / frames) + 2, requests, handle, transmission, pacer);
}

TEST(PacedTransmission, SendsOneMessagePerMillisecondAcrossBlocks) {
    for (std::uint32_t frames : {1u, 32u, 64u, 1024u}) {
        const std::vector<TimedControlChange> sent = RunRequests(frames, {{10, 18}});
        ASSERT_EQ(sent.size(), 18u) << frames;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Message i is due at 10 + 48i whatever the block size, including blocks of a single
            // frame.
            EXPECT_EQ(sent[i], (TimedControlChange{10 + 48 * std::int64_t(i), int(40 + i), 100})) << frames;
        }
    }
}

TEST(PacedTransmission, RoundsTheGapUpAtRatesThatAreNotWholeKilohertz) {
    // 44100 samples per millisecond is 44.1, rounded up to 45, so the messages fall at 0, 45 and
    // 90.
    const std::vector<TimedControlChange> sent = RunRequests(64, {{0, 3}}, 44100);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].time, 45);
    EXPECT_EQ(sent[2].time, 90);
}

TEST(PacedTransmission, ANewListReplacesTheRestAndKeepsTheGap) {
    // The first list sent 0 and 48 when the second starts at 64: its first message waits
    // until 96, and the rest of the first list is never sent.
    const std::vector<TimedControlChange> sent = RunRequests(64, {{0, 5, 0}, {64, 2, 1}});
    const std::vector<TimedControlChange> expected = {{0, 40, 100}, {48, 41, 100}, {96, 40, 101}, {144, 41, 101}};
    EXPECT_EQ(sent, expected);
}

TEST(PacedTransmission, MergesWithAutomationInTimeOrder) {
    const std::vector<TimedControlChange> sent =
        RunRequests(64, {{0, 3}, {20, 0, 0, true, 1}, {30, 0, 0, true, 2}, {100, 0, 0, true, 3}});
    // The list goes out at 0, 48 and 96. Automation at 20 is sent at once, the change at 30 is
    // held until 20 + 48 = 68, and the one at 100 is still within a millisecond of 68, so it waits
    // until 116.
    const std::vector<TimedControlChange> expected = {{0, 40, 100}, {20, 70, 1}, {48, 41, 100}, {68, 70, 2},
                                                      {96, 42, 100}, {116, 70, 3}};
    EXPECT_EQ(sent, expected);
}

TEST(PacedTransmission, RefusesAListLongerThanItsTableAndKeepsTheOldOne) {
    PacedTransmission transmission;
    const std::vector<IMidiMessage> shortList = List(2, 0);
    const std::vector<IMidiMessage> longList(PacedTransmission::kCapacity + 1);
    ASSERT_TRUE(transmission.Start(shortList.data(), 2, 0));
    EXPECT_FALSE(transmission.Start(longList.data(), int(longList.size()), 0));
    // A null list is refused as well, even with a count that fits.
    EXPECT_FALSE(transmission.Start(nullptr, 1, 0));
    EXPECT_EQ(transmission.Pop().data1, 40);
    EXPECT_EQ(transmission.Pop().data1, 41);
    // After its two messages the old list is finished, showing the refused starts did not replace
    // it.
    EXPECT_FALSE(transmission.Busy());
}

}  // namespace
