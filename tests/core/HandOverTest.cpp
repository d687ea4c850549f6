// The lock-free hand-overs between the editor's side and the audio thread.
#include "core/HostEditQueue.h"
#include "core/TransmissionSlot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HostEditQueue, KeepsEditsInOrderAndRefusesTheNewestWhenFull) {
    HostEditQueue queue;
    for (std::size_t i = 0; i < HostEditQueue::kCapacity; ++i) ASSERT_TRUE(queue.TryPush({int(i % 19), double(i)}));
    EXPECT_FALSE(queue.TryPush({0, -1.0}));
    HostEditQueue::Edit edit;
    for (std::size_t i = 0; i < HostEditQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue.Pop(edit));
        EXPECT_EQ(edit.value, double(i));
    }
    EXPECT_FALSE(queue.Pop(edit));
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.TryPush({3, 7.0}));
}

std::vector<IMidiMessage> Taken(PacedTransmission& paced) {
    std::vector<IMidiMessage> messages;
    std::int32_t offset = 0;
    while (paced.Peek(offset)) messages.push_back(paced.Pop());
    return messages;
}

TEST(TransmissionSlot, HandsTheNewestListToThePacingOnce) {
    TransmissionSlot slot;
    PacedTransmission paced;
    paced.SetSampleRate(48000);
    EXPECT_FALSE(slot.TakeInto(paced, 0));

    const IMidiMessage older[] = {{0, 0xB0, 40, 1}, {0, 0xB0, 41, 2}};
    const IMidiMessage newer[] = {{0, 0xB0, 42, 3}};
    ASSERT_TRUE(slot.Offer(older, 2));
    ASSERT_TRUE(slot.Offer(newer, 1));
    ASSERT_TRUE(slot.TakeInto(paced, 5));
    EXPECT_FALSE(slot.Waiting());
    const std::vector<IMidiMessage> sent = Taken(paced);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data1, 42);
    EXPECT_EQ(sent[0].offset, 5);
    EXPECT_FALSE(slot.TakeInto(paced, 0));

    std::vector<IMidiMessage> tooLong(PacedTransmission::kCapacity + 1);
    EXPECT_FALSE(slot.Offer(tooLong.data(), int(tooLong.size())));
    EXPECT_FALSE(slot.Waiting());
}

}  // namespace
