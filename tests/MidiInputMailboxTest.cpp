// The input's mailbox between the MIDI system's thread and the editor's: whatever the rate,
// the panel ends at the last value sent for each controller it follows.
#include "app/MidiInputMailbox.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

namespace {

std::vector<int> PanelControllers() {
    std::vector<int> controllers;
    for (int controller = 40; controller <= 57; ++controller) controllers.push_back(controller);
    return controllers;
}

void Send(MidiInputMailbox& mailbox, std::uint8_t status, std::uint8_t data1,
          std::uint8_t data2) {
    const std::uint8_t bytes[] = {status, data1, data2};
    mailbox.Arrived(bytes, sizeof bytes);
}

// 1,200 control changes spread over CC 40-57, then one final value for each.
std::map<int, int> PlayBurst(MidiInputMailbox& mailbox) {
    std::mt19937 random(17);
    for (int i = 0; i < 1200; ++i) {
        Send(mailbox, 0xB0, std::uint8_t(40 + random() % 18), std::uint8_t(random() % 128));
    }
    std::map<int, int> finals;
    for (int controller = 40; controller <= 57; ++controller) {
        finals[controller] = (controller * 37) % 128;
        Send(mailbox, 0xB0, std::uint8_t(controller), std::uint8_t(finals[controller]));
    }
    return finals;
}

TEST(MidiInputMailbox, ABurstLeavesEachControllerAtTheLastValueSent) {
    MidiInputMailbox mailbox(PanelControllers());
    const std::map<int, int> finals = PlayBurst(mailbox);
    const std::vector<IMidiMessage> latest = mailbox.TakeLatest();
    ASSERT_EQ(latest.size(), 18u);
    for (std::size_t i = 0; i < latest.size(); ++i) {
        EXPECT_EQ(latest[i].status, 0xB0);
        EXPECT_EQ(latest[i].data1, 40 + i) << "in controller order";
        EXPECT_EQ(latest[i].data2, finals.at(latest[i].data1));
    }
    EXPECT_EQ(mailbox.ArrivedCount(), 1218u);
    EXPECT_TRUE(mailbox.TakeLatest().empty()) << "each value taken once";
}

TEST(MidiInputMailbox, KeepsOnlyControlChangesOfFollowedControllersOnThePanelsChannel) {
    MidiInputMailbox mailbox(PanelControllers());
    mailbox.FollowChannel(3);
    Send(mailbox, 0xB2, 48, 20);   // kept
    Send(mailbox, 0xB0, 48, 99);   // channel 1
    Send(mailbox, 0xB2, 39, 5);    // not followed
    Send(mailbox, 0x92, 48, 100);  // a note
    Send(mailbox, 0xB2, 49, 200);  // not a data byte
    const std::uint8_t shortMessage[] = {0xB2, 50};
    mailbox.Arrived(shortMessage, sizeof shortMessage);
    const std::vector<IMidiMessage> latest = mailbox.TakeLatest();
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].status, 0xB2);
    EXPECT_EQ(latest[0].data1, 48);
    EXPECT_EQ(latest[0].data2, 20);
    EXPECT_EQ(mailbox.ArrivedCount(), 6u) << "every message lights the input's light";

    Send(mailbox, 0xB2, 48, 21);
    mailbox.Clear();
    EXPECT_TRUE(mailbox.TakeLatest().empty());
}

// The MIDI thread plays while the editor's thread takes at its own pace: what the editor
// ends with is the last value sent, for every controller.
TEST(MidiInputMailbox, TheEditorEndsAtTheLastValuesWhileTheMidiThreadPlays) {
    MidiInputMailbox mailbox(PanelControllers());
    std::map<int, int> panel;
    std::atomic<bool> played{false};
    std::map<int, int> finals;
    std::thread midiThread([&] {
        for (int round = 0; round < 50; ++round) PlayBurst(mailbox);
        finals = PlayBurst(mailbox);
        played = true;
    });
    while (!played) {
        for (const IMidiMessage& message : mailbox.TakeLatest()) panel[message.data1] = message.data2;
    }
    midiThread.join();
    for (const IMidiMessage& message : mailbox.TakeLatest()) panel[message.data1] = message.data2;
    EXPECT_EQ(panel, finals);
}

}  // namespace
