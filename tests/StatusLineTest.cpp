// The status line's words and lights, at times the test chooses.
#include "FakeMidiPorts.h"
#include "app/PortConnections.h"
#include "app/StatusLine.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class StatusLineTest : public ::testing::Test {
protected:
    StatusLineTest() {
        ports_.outputs = {"Synth Out"};
        ports_.inputs = {"Synth In"};
    }
    // Update passes start_ plus an offset, so every time the line sees is chosen by the test and
    // not read from the clock.
    bool Update(std::chrono::milliseconds at) { return status_.Update(connections_, start_ + at); }

    FakeMidiPorts ports_;
    // The connections work over the fake ports, which each test edits before it chooses a port.
    PortConnections connections_{ports_, {48}};
    StatusLine status_;
    const StatusLine::Clock::time_point start_ = StatusLine::Clock::now();
};

TEST_F(StatusLineTest, SaysWhereTheMidiGoesAndComesFrom) {
    struct Case {
        const char* output;
        const char* input;
        const char* text;
    };
    // Busy is listed but refused on opening, which gives "cannot be opened"; Unplugged is not
    // listed at all, which gives "not there".
    ports_.refused = {"Busy"};
    ports_.outputs.push_back("Busy");
    const Case cases[] = {
        {"", "", "No MIDI output: choose one in Preferences  \u00b7  In: none"},
        {"", "Synth In", "No MIDI output: choose one in Preferences  \u00b7  In: Synth In"},
        {"Synth Out", "Synth In", "Out: Synth Out  \u00b7  In: Synth In"},
        {"Unplugged", "", "Out: Unplugged (not there: waiting for it)  \u00b7  In: none"},
        {"Busy", "", "Out: Busy (cannot be opened)  \u00b7  In: none"},
    };
    for (const Case& c : cases) {
        connections_.Choose(PortDirection::kOutput, c.output);
        connections_.Choose(PortDirection::kInput, c.input);
        Update(0ms);
        EXPECT_EQ(status_.Text(), c.text);
    }
    ports_.stopped = true;
    connections_.NoticeSystemStop();
    // The stop replaces the whole text, and Update answers true because the text changed.
    EXPECT_TRUE(Update(0ms));
    EXPECT_EQ(status_.Text(), "MIDI through JACK has stopped: waiting for it");
}

TEST_F(StatusLineTest, EachLightIsLitFor100MsAfterAMessage) {
    connections_.Choose(PortDirection::kOutput, "Synth Out");
    connections_.Choose(PortDirection::kInput, "Synth In");
    Update(0ms);
    EXPECT_FALSE(status_.OutputLit());
    EXPECT_FALSE(status_.InputLit());

    ASSERT_TRUE(connections_.Send({0, 0xB0, 48, 1}));
    const auto version = status_.Version();
    // Update answers whether anything shown changed; when it did, Version grows so the line is
    // repainted.
    EXPECT_TRUE(Update(10ms));
    EXPECT_GT(status_.Version(), version) << "the line is repainted";
    EXPECT_TRUE(status_.OutputLit());
    EXPECT_FALSE(status_.InputLit());
    ASSERT_TRUE(ports_.Deliver({0, 0xB0, 48, 2}));
    Update(60ms);
    EXPECT_TRUE(status_.InputLit());
    // The output light was first seen at 10 ms, so it stays lit through 109 ms and goes out at 110
    // ms. The input light, seen at 60 ms, goes out at 160 ms.
    EXPECT_FALSE(Update(109ms)) << "nothing changed";
    EXPECT_TRUE(status_.OutputLit());
    EXPECT_TRUE(Update(110ms));
    EXPECT_FALSE(status_.OutputLit()) << "100 ms after the message";
    EXPECT_TRUE(status_.InputLit());
    ASSERT_TRUE(connections_.Send({0, 0xB0, 48, 3}));
    Update(150ms);
    EXPECT_TRUE(status_.OutputLit()) << "a new message lights it again";
    Update(160ms);
    EXPECT_FALSE(status_.InputLit());
}

TEST_F(StatusLineTest, SaysForAWhileThatAPortWasConnectedAgain) {
    connections_.Choose(PortDirection::kOutput, "Synth Out");
    ports_.outputs.clear();
    connections_.CheckPorts();
    Update(0ms);
    EXPECT_EQ(status_.Text().find("Out: Synth Out (not there: waiting for it)"), 0u);
    ports_.outputs = {"Synth Out"};
    connections_.CheckPorts();
    // The reconnection is seen at 1000 ms, and "connected again" stays for 5 s: it is still there
    // at 5999 ms and gone at 6000 ms, when Update reports the change.
    Update(1000ms);
    EXPECT_EQ(status_.Text().find("Out: Synth Out (connected again)"), 0u);
    Update(5999ms);
    EXPECT_EQ(status_.Text().find("Out: Synth Out (connected again)"), 0u);
    EXPECT_TRUE(Update(6000ms));
    EXPECT_EQ(status_.Text().find("Out: Synth Out  \u00b7"), 0u);
}

}  // namespace
