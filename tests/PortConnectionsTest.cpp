// Choosing, losing and choosing again the application's MIDI ports, with fake ports: every
// fault gives one message naming the port and leaves the choice in place.
#include "FakeMidiPorts.h"
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/OwnMidiClients.h"
#include "app/PortConnections.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets fresh fake ports: "Synth Out" and "Synth In" open normally, while "Busy Port" is
// listed in both directions but refused, so it exists yet cannot be opened.
class PortConnectionsTest : public ::testing::Test {
protected:
    PortConnectionsTest() {
        ports_.outputs = {"Synth Out", "Busy Port"};
        ports_.inputs = {"Synth In", "Busy Port"};
        ports_.refused = {"Busy Port"};
    }

    // Takes what waits at the input; the number of messages taken.
    int TakeReceived() { return int(connections_.TakeReceived(1).size()); }

    FakeMidiPorts ports_;
    // ports_ is declared before connections_, so it is fully built when connections_ takes it;
    // reordering these two members would hand connections_ an unbuilt fake.
    PortConnections connections_{ports_, {40, 48, 57}};
};

// Each direction runs three failing or empty choices, and each one is made over a live connection
// to the good port, so every case also checks what happens to the old link.
TEST_F(PortConnectionsTest, ChoosingAPortConnectsItOrSaysWhyNotNamingIt) {
    struct Case {
        const char* name;
        bool connected;
        const char* message;  // part of the message; empty: none
    };
    // The empty name stands for choosing no port: no connection and no message. The other two fail
    // for different reasons, one absent from the list and one present but refused.
    const Case cases[] = {
        {"", false, ""},
        {"Missing", false, " port \"Missing\" is not there."},
        {"Busy Port", false, " port \"Busy Port\" cannot be opened: the device is busy"},
    };
    for (PortDirection direction : {PortDirection::kOutput, PortDirection::kInput}) {
        const bool output = direction == PortDirection::kOutput;
        const std::string good = output ? "Synth Out" : "Synth In";
        const std::string kind = output ? "MIDI output" : "MIDI input";
        for (const Case& c : cases) {
            SCOPED_TRACE(kind + " " + c.name);
            // The good port is chosen again before every case, because the case before it left the
            // direction unconnected.
            EXPECT_EQ(connections_.Choose(direction, good), "");
            EXPECT_TRUE(connections_.IsConnected(direction));
            const std::string message = connections_.Choose(direction, c.name);
            EXPECT_EQ(connections_.IsConnected(direction), c.connected);
            // The failed name is still kept as the choice, not reset to the good one or to empty.
            EXPECT_EQ(connections_.Chosen(direction), c.name);
            if (*c.message) {
                // The message must start with the direction's kind followed by the case's text;
                // anything after it, such as a system detail, is free.
                EXPECT_EQ(message.find(kind + c.message), 0u) << message;
            } else {
                EXPECT_EQ(message, "");
            }
            // Even when the new choice fails or is empty, the good port opened at the top of the
            // round is closed.
            EXPECT_EQ(output ? ports_.openOutput : ports_.openInput, "") << "the old one closed";
        }
    }
}

// A working pair is set up first, and the port lists are then emptied under it.
TEST_F(PortConnectionsTest, APortThatGoesAwayIsReportedOnceAndChoosingItAgainReconnects) {
    connections_.Choose(PortDirection::kOutput, "Synth Out");
    connections_.Choose(PortDirection::kInput, "Synth In");
    EXPECT_TRUE(connections_.Send({0, 0xB0, 48, 1}));
    // Deliver returning true means the fake found an open input to hand the message to;
    // TakeReceived then finds exactly that one.
    EXPECT_TRUE(ports_.Deliver({0, 0xB0, 48, 2}));
    EXPECT_EQ(TakeReceived(), 1);
    EXPECT_TRUE(connections_.CheckPorts().empty());

    ports_.outputs.clear();
    ports_.inputs.clear();
    // Both ports vanish at once and come back as two messages, output first, then input.
    const auto messages = connections_.CheckPorts();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text.find("MIDI output port \"Synth Out\" has gone away."), 0u);
    EXPECT_EQ(messages[1].text.find("MIDI input port \"Synth In\" has gone away."), 0u);
    EXPECT_TRUE(connections_.CheckPorts().empty()) << "reported once";
    // While the ports are away, neither sending nor delivering gets through, yet the chosen names
    // stay.
    EXPECT_FALSE(connections_.Send({0, 0xB0, 48, 3}));
    EXPECT_FALSE(ports_.Deliver({0, 0xB0, 48, 4}));
    EXPECT_EQ(connections_.Chosen(PortDirection::kOutput), "Synth Out");

    // Choosing a port that is still missing gives a message, as any missing port does.
    EXPECT_NE(connections_.Choose(PortDirection::kOutput, "Synth Out"), "") << "still away";
    ports_.outputs = {"Synth Out"};
    ports_.inputs = {"Synth In"};
    EXPECT_EQ(connections_.Choose(PortDirection::kOutput, "Synth Out"), "");
    EXPECT_EQ(connections_.Choose(PortDirection::kInput, "Synth In"), "");
    EXPECT_TRUE(connections_.Send({0, 0xB0, 48, 5}));
    EXPECT_TRUE(ports_.Deliver({0, 0xB0, 48, 6}));
    // Only two sends reached the port: value 1 before the loss and value 5 after it; value 3, sent
    // while the port was away, is not there.
    ASSERT_EQ(ports_.sent.size(), 2u);
    EXPECT_EQ(ports_.sent[1].data2, 5);
    EXPECT_EQ(TakeReceived(), 1);
}

// Unlike the test before, nothing is chosen again here; CheckPorts alone reopens ports that
// reappear.
TEST_F(PortConnectionsTest, APortThatComesBackIsConnectedAgainByItself) {
    connections_.Choose(PortDirection::kOutput, "Synth Out");
    // The failed choice leaves the input waiting, so it is already a candidate for the later
    // automatic reconnect.
    EXPECT_NE(connections_.Choose(PortDirection::kInput, "Later In"), "") << "not there yet";
    EXPECT_EQ(connections_.State(PortDirection::kInput), LinkState::kWaiting);
    ports_.outputs.clear();
    // Only the output is reported here; the input was already waiting and adds nothing.
    ASSERT_EQ(connections_.CheckPorts().size(), 1u);
    EXPECT_EQ(connections_.State(PortDirection::kOutput), LinkState::kWaiting);
    EXPECT_TRUE(connections_.CheckPorts().empty()) << "still away: nothing new";

    ports_.outputs = {"Synth Out"};
    ports_.inputs.push_back("Later In");
    // Both come back in one check: the output that was lost and the input that was never there
    // yet, output first.
    const auto notices = connections_.CheckPorts();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].text, "MIDI output port \"Synth Out\" is connected again.");
    EXPECT_EQ(notices[1].text, "MIDI input port \"Later In\" is connected again.");
    EXPECT_FALSE(notices[0].alert) << "said in the status line, no message box";
    EXPECT_TRUE(connections_.IsConnected(PortDirection::kOutput));
    EXPECT_TRUE(connections_.IsConnected(PortDirection::kInput));
    // The output has been reconnected automatically once so far.
    EXPECT_EQ(connections_.Reconnections(PortDirection::kOutput), 1);
    EXPECT_EQ(ports_.openOutput, "Synth Out");
    EXPECT_TRUE(connections_.Send({0, 0xB0, 48, 5}));
    EXPECT_TRUE(ports_.Deliver({0, 0xB0, 48, 6}));
    EXPECT_EQ(TakeReceived(), 1);

    // Back, but refusing: said once in a message box, and not tried again by itself.
    ports_.outputs.clear();
    // The gone-away message returned here is not looked at; this check only puts the output back
    // into waiting.
    connections_.CheckPorts();
    ports_.outputs = {"Synth Out"};
    ports_.refused = {"Synth Out"};
    // The port is listed again but refuses to open, so instead of a quiet notice there is an
    // alert, and the state becomes failed, not waiting.
    const auto refused = connections_.CheckPorts();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].alert);
    EXPECT_EQ(refused[0].text.find("MIDI output port \"Synth Out\" cannot be opened"), 0u);
    EXPECT_EQ(connections_.State(PortDirection::kOutput), LinkState::kFailed);
    // Failed is not retried, so the next check is silent even though the port is still listed.
    EXPECT_TRUE(connections_.CheckPorts().empty());
}

// A stop of the whole MIDI system is reported once for the system, not once per port, and while it
// lasts both ports wait.
TEST_F(PortConnectionsTest, TheEndOfTheMidiSystemIsToldAndItsPortsConnectAgainWhenItRuns) {
    connections_.Choose(PortDirection::kOutput, "Synth Out");
    connections_.Choose(PortDirection::kInput, "Synth In");
    // The fake is still running, so a first check finds nothing to report.
    EXPECT_TRUE(connections_.NoticeSystemStop().empty());
    ports_.stopped = true;
    const auto stop = connections_.NoticeSystemStop();
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_TRUE(stop[0].alert);
    EXPECT_EQ(stop[0].text.find("MIDI through JACK has stopped: the panel neither sends nor "
                                "follows."),
              0u);
    EXPECT_TRUE(connections_.SystemStopped());
    EXPECT_TRUE(connections_.NoticeSystemStop().empty()) << "told once";
    EXPECT_FALSE(connections_.Send({0, 0xB0, 48, 1}));
    EXPECT_EQ(connections_.State(PortDirection::kOutput), LinkState::kWaiting);
    // A stopped system that cannot yet be restarted gives no notice and does not reopen anything.
    EXPECT_TRUE(connections_.CheckPorts().empty()) << "no server yet";

    ports_.restartable = true;
    const auto back = connections_.CheckPorts();
    // Three notices come back; only the first, about the system, is checked by text. Both ports
    // are open again without being chosen anew.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].text, "MIDI through JACK runs again.");
    EXPECT_FALSE(connections_.SystemStopped());
    EXPECT_EQ(ports_.openOutput, "Synth Out");
    EXPECT_EQ(ports_.openInput, "Synth In");
    EXPECT_TRUE(connections_.Send({0, 0xB0, 48, 2}));
}

// The cases mark the edges of the own-port names: the "out" and "in" client forms, a numbered
// "in-01", and the same name with a trailing client:port pair are own; a bare name, a longer word
// such as "outboard", and "in-" with no digits are not.
TEST_F(PortConnectionsTest, TheApplicationsOwnPortsAreNeverOffered) {
    struct Case {
        const char* name;
        bool own;
    };
    const Case cases[] = {
        {"Morvane Controller out:out", true},
        {"Morvane Controller in:in", true},
        {"Morvane Controller in-01:in", true},
        {"Morvane Controller out:out 129:0", true},  // ALSA's form
        {"Morvane Controller:out", false},
        {"Morvane Controller outboard:1", false},
        {"Morvane Controller in-:in", false},
        {"Synth In", false},
    };
    // The output list is emptied first, so what is offered can be compared with exactly the
    // non-own cases, in their order.
    ports_.outputs.clear();
    std::vector<std::string> offered;
    for (const Case& c : cases) {
        EXPECT_EQ(OwnMidiClients::Owns(c.name), c.own) << c.name;
        ports_.outputs.push_back(c.name);
        if (!c.own) offered.push_back(c.name);
    }
    EXPECT_EQ(connections_.AvailableNames(PortDirection::kOutput), offered);
    // Even though it is listed, an own port is refused with a message and nothing is opened.
    EXPECT_NE(connections_.Choose(PortDirection::kOutput, "Morvane Controller in:in"), "");
    EXPECT_EQ(ports_.openOutput, "");
}

// The output name holds brackets, a colon and an equals sign, and survives the round trip; the
// empty input name comes back empty.
TEST(AppSettings, PortsAndValuesSurviveTheFileAndBadLinesAreSkipped) {
    AppSettings settings;
    settings.outputPort = "a2j:Midi Through [14] (capture): Port=0";
    settings.inputPort = "";
    settings.values = {{"VCF - Frequency", 101}, {"VCO - Mod - Wave", 2}, {"Odd", 0.1}};
    const AppSettings back = AppSettings::Parse(settings.Format());
    EXPECT_EQ(back.outputPort, settings.outputPort);
    EXPECT_EQ(back.inputPort, "");
    EXPECT_EQ(back.values, settings.values);

    // The lines before a section header, the CRLF ending, the key with no name, and values that
    // are "nan", out of range (1e999), trailed by letters ("12x") or empty are all dropped; only E
    // survives in [panel]. The unclosed "[panel" does not open a section, so G stays in [other].
    const AppSettings broken = AppSettings::Parse(
        "garbage\n[midi]\r\noutput=Synth\r\n=nameless\n[panel]\nA=nan\nB=1e999\nC=12x\n"
        "D=\nE=-3.5\n[other]\nF=1\n[panel\nG=2\n");
    EXPECT_EQ(broken.outputPort, "Synth");
    EXPECT_EQ(broken.values, (std::map<std::string, double>{{"E", -3.5}})) << "G is in [other]";
}

TEST(AppSettings, SavedAtomicallyBesideTheScaleSettingsAndMissingFilesGiveNothing) {
    const auto folder = std::filesystem::temp_directory_path() / "morvane-app-settings-test";
    std::filesystem::create_directories(folder);
    // PathBeside keeps the folder of the given file and puts Application.ini there in place of its
    // name.
    const std::string path = AppSettings::PathBeside((folder / "GuiScale.ini").string());
    EXPECT_EQ(path, (folder / "Application.ini").string());
    AppSettings settings;
    settings.inputPort = "Synth In";
    settings.values["VCF - Frequency"] = 7;
    ASSERT_TRUE(settings.Save(path));
    const AppSettings loaded = AppSettings::Load(path);
    EXPECT_EQ(loaded.inputPort, "Synth In");
    EXPECT_EQ(loaded.values, settings.values);
    // After a save, the folder holds just the settings file, with no temporary file left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no leftovers";
    EXPECT_TRUE(AppSettings::Load((folder / "missing.ini").string()).values.empty());
    std::filesystem::remove_all(folder);
}

// Options not given stay unset (null in the table), and an empty name given after --midi-out
// counts as given. A name flag with no value and an unknown flag both fill error.
TEST(AppOptions, CommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        bool listPorts;
        const char* output;  // null: not given
        const char* input;
        bool understood;
    };
    const Case cases[] = {
        {{}, false, nullptr, nullptr, true},
        {{"--list-ports"}, true, nullptr, nullptr, true},
        {{"--midi-out", "Synth A", "--midi-in", "B"}, false, "Synth A", "B", true},
        {{"--midi-out", ""}, false, "", nullptr, true},
        {{"--midi-out"}, false, nullptr, nullptr, false},
        {{"--loud"}, false, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const AppOptions options = AppOptions::Parse(c.arguments, error);
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(error.empty(), c.understood);
        // When parsing fails, the other fields are not checked.
        if (!c.understood) continue;
        EXPECT_EQ(options.listPorts, c.listPorts);
        EXPECT_EQ(options.outputPort.has_value(), c.output != nullptr);
        if (c.output) {
            EXPECT_EQ(*options.outputPort, c.output);
        }
        EXPECT_EQ(options.inputPort.has_value(), c.input != nullptr);
        if (c.input) {
            EXPECT_EQ(*options.inputPort, c.input);
        }
    }
}

// Asking for help works alone, in its short form, or after other options, and gives no error.
TEST(AppOptions, HelpAsksForTheUsageWhichNamesEveryOption) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--midi-out", "Synth", "-h"}}) {
        std::string error;
        EXPECT_TRUE(AppOptions::Parse(arguments, error).help) << arguments.back();
        EXPECT_EQ(error, "");
    }
    std::string error;
    EXPECT_FALSE(AppOptions::Parse({"--list-ports"}, error).help);
    const std::string usage = AppOptions::Usage();
    // "-h," with its comma checks that the short form is written next to the long one in the usage
    // text.
    for (const char* option : {"--help", "-h,", "--list-ports", "--midi-out NAME",
                               "--midi-in NAME", "--midi-api NAME", "--script"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
