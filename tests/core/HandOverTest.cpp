// The lock-free hand-overs between the editor's side and the audio thread.
#include "core/HostEditGestures.h"
#include "core/TransmissionSlot.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The host's side of the edits: what it was told, checked as a host in touch mode would.
struct GestureHost {
    std::string told;           // "b3 v3=10 e3 " ...
    int accepts = -1;           // events accepted in the current call; -1: every one
    std::array<bool, HostEditGestures::kMostSettings> open{};
    std::array<double, HostEditGestures::kMostSettings> last{};
    std::vector<std::string> broken;

    void Call(HostEditGestures& gestures, int accepted = -1) {
        accepts = accepted;
        gestures.Deliver([this](HostEditGestures::Event event, int index, double value) { return Push(event, index, value); });
    }
    bool Push(HostEditGestures::Event event, int index, double value) {
        if (accepts == 0) return false;
        if (accepts > 0) --accepts;
        bool& isOpen = open[std::size_t(index)];
        const std::string setting = std::to_string(index);
        switch (event) {
        case HostEditGestures::Event::kBegin:
            if (isOpen) broken.push_back("begin of an open gesture of " + setting);
            isOpen = true;
            told += "b" + setting + " ";
            break;
        case HostEditGestures::Event::kValue:
            if (!isOpen) broken.push_back("value outside a gesture of " + setting);
            last[std::size_t(index)] = value;
            told += "v" + setting + "=" + std::to_string(int(value)) + " ";
            break;
        case HostEditGestures::Event::kEnd:
            if (!isOpen) broken.push_back("end without a begin of " + setting);
            isOpen = false;
            told += "e" + setting + " ";
            break;
        }
        return true;
    }
};

// Words: B3 begin, S3=7 set, E3 end, A end all, "|" a call of the host's, "|2" a call in
// which the host takes two events and refuses the rest.
std::string Told(const std::string& script) {
    HostEditGestures gestures;
    GestureHost host;
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        const int index = word.size() > 1 && word[0] != '|' ? std::stoi(word.substr(1)) : 0;
        switch (word[0]) {
        case 'B': gestures.Begin(index); break;
        case 'S': gestures.Set(index, std::stod(word.substr(word.find('=') + 1))); break;
        case 'E': gestures.End(index); break;
        case 'A': gestures.EndAll(); break;
        case '|':
            host.Call(gestures, word.size() > 1 ? std::stoi(word.substr(1)) : -1);
            host.told += "| ";
            break;
        default: ADD_FAILURE() << word;
        }
    }
    for (const std::string& rule : host.broken) ADD_FAILURE() << script << ": " << rule;
    return host.told;
}

TEST(HostEditGestures, TellsTheHostOneBalancedGesturePerContinuousChange) {
    const struct {
        const char* script;
        const char* told;
    } cases[] = {
        // A drag across the host's calls: one begin, the latest value of each call, one end.
        {"B3 S3=1 | S3=2 S3=3 | S3=4 E3 | |", "b3 v3=1 | v3=3 | v3=4 e3 | | "},
        // A drag, a wheel step or a typed value between two calls.
        {"B3 S3=1 S3=2 E3 | S3=5 |", "b3 v3=2 e3 | b3 v3=5 e3 | "},
        // A press that set nothing (it opened the value entry) tells nothing; the next drag
        // stays open until its end.
        {"B3 E3 | B3 S3=6 | E3 |", "| b3 v3=6 | e3 | "},
        // A drag ended and the next one began between two calls.
        {"B3 S3=1 | E3 B3 S3=2 | S3=3 E3 |", "b3 v3=1 | v3=2 e3 | b3 v3=3 e3 | "},
        // A second begin and a stray end change nothing.
        {"E3 S3=1 | B3 B3 S3=2 | E3 E3 |", "b3 v3=1 e3 | b3 v3=2 | e3 | "},
        // Two settings at once, and an editor that goes while dragging.
        {"B3 S3=1 B5 S5=2 | E3 | A |", "b3 v3=1 b5 v5=2 | e3 | e5 | "},
        // The host refuses events: the rest follows in its next call, in order.
        {"B3 S3=1 E3 |0 |", "| b3 v3=1 e3 | "},
        {"B3 S3=1 E3 |1 |", "b3 | v3=1 e3 | "},
        {"B3 S3=1 E3 |2 S3=4 |", "b3 v3=1 | v3=4 e3 | "},
        {"S3=1 S5=2 |4 |", "b3 v3=1 e3 b5 | v5=2 e5 | "},
    };
    for (const auto& test : cases) EXPECT_EQ(Told(test.script), test.told) << test.script;
}

// The editor's side and the host's calls on two threads, with a host that often refuses:
// whatever the interleaving, the host never sees an unbalanced gesture, and once the
// editor is done every gesture is closed with the last value told.
TEST(HostEditGestures, KeepsTheHostBalancedWhileTheEditorRuns) {
    constexpr int kSettings = 3;
    HostEditGestures gestures;
    GestureHost host;
    std::array<double, kSettings> lastSet{};
    std::atomic<bool> done{false};
    std::thread editor([&] {
        std::mt19937 random(15);
        for (int step = 0; step < 200000; ++step) {
            const int index = int(random() % kSettings);
            switch (random() % 4) {
            case 0: gestures.Begin(index); break;
            case 1: gestures.End(index); break;
            default:
                lastSet[std::size_t(index)] = double(step);
                gestures.Set(index, double(step));
                break;
            }
        }
        gestures.EndAll();
        done = true;
    });
    std::mt19937 random(51);
    while (!done) host.Call(gestures, int(random() % 5));
    editor.join();
    host.Call(gestures);
    EXPECT_TRUE(host.broken.empty()) << host.broken.front();
    EXPECT_FALSE(gestures.Waiting());
    for (int index = 0; index < kSettings; ++index) {
        EXPECT_FALSE(host.open[std::size_t(index)]) << index;
        EXPECT_EQ(host.last[std::size_t(index)], lastSet[std::size_t(index)]) << index;
    }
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
    const std::vector<IMidiMessage> sent = Taken(paced);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data1, 42);
    EXPECT_EQ(sent[0].offset, 5);
    EXPECT_FALSE(slot.TakeInto(paced, 0));

    std::vector<IMidiMessage> tooLong(PacedTransmission::kCapacity + 1);
    EXPECT_FALSE(slot.Offer(tooLong.data(), int(tooLong.size())));
    EXPECT_FALSE(slot.TakeInto(paced, 0));
}

}  // namespace
