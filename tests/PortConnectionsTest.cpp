// Choosing, losing and choosing again the application's MIDI ports, with fake ports: every
// fault gives one message naming the port and leaves the choice in place.
#include "FakeMidiPorts.h"
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/PortConnections.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PortConnectionsTest : public ::testing::Test {
protected:
    PortConnectionsTest() {
        ports_.outputs = {"Synth Out", "Busy Port"};
        ports_.inputs = {"Synth In", "Busy Port"};
        ports_.refused = {"Busy Port"};
    }

    // Takes what waits at the input; the number of messages taken.
    int TakeReceived() {
        int count = 0;
        for (IMidiMessage message; connections_.NextReceived(message);) ++count;
        return count;
    }

    FakeMidiPorts ports_;
    PortConnections connections_{ports_};
};

TEST_F(PortConnectionsTest, ChoosingAPortConnectsItOrSaysWhyNotNamingIt) {
    struct Case {
        const char* name;
        bool connected;
        const char* message;  // part of the message; empty: none
    };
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
            EXPECT_EQ(connections_.Choose(direction, good), "");
            EXPECT_TRUE(connections_.IsConnected(direction));
            const std::string message = connections_.Choose(direction, c.name);
            EXPECT_EQ(connections_.IsConnected(direction), c.connected);
            EXPECT_EQ(connections_.Chosen(direction), c.name);
            if (*c.message) {
                EXPECT_EQ(message.find(kind + c.message), 0u) << message;
            } else {
                EXPECT_EQ(message, "");
            }
            EXPECT_EQ(output ? ports_.openOutput : ports_.openInput, "") << "the old one closed";
        }
    }
}

TEST_F(PortConnectionsTest, APortThatGoesAwayIsReportedOnceAndChoosingItAgainReconnects) {
    connections_.Choose(PortDirection::kOutput, "Synth Out");
    connections_.Choose(PortDirection::kInput, "Synth In");
    EXPECT_TRUE(connections_.Send({0, 0xB0, 48, 1}));
    EXPECT_TRUE(ports_.Deliver({0, 0xB0, 48, 2}));
    EXPECT_EQ(TakeReceived(), 1);
    EXPECT_TRUE(connections_.CheckStillThere().empty());

    ports_.outputs.clear();
    ports_.inputs.clear();
    const auto messages = connections_.CheckStillThere();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].find("MIDI output port \"Synth Out\" has gone away."), 0u);
    EXPECT_EQ(messages[1].find("MIDI input port \"Synth In\" has gone away."), 0u);
    EXPECT_TRUE(connections_.CheckStillThere().empty()) << "reported once";
    EXPECT_FALSE(connections_.Send({0, 0xB0, 48, 3}));
    EXPECT_FALSE(ports_.Deliver({0, 0xB0, 48, 4}));
    EXPECT_EQ(connections_.Chosen(PortDirection::kOutput), "Synth Out");

    EXPECT_NE(connections_.Choose(PortDirection::kOutput, "Synth Out"), "") << "still away";
    ports_.outputs = {"Synth Out"};
    ports_.inputs = {"Synth In"};
    EXPECT_EQ(connections_.Choose(PortDirection::kOutput, "Synth Out"), "");
    EXPECT_EQ(connections_.Choose(PortDirection::kInput, "Synth In"), "");
    EXPECT_TRUE(connections_.Send({0, 0xB0, 48, 5}));
    EXPECT_TRUE(ports_.Deliver({0, 0xB0, 48, 6}));
    ASSERT_EQ(ports_.sent.size(), 2u);
    EXPECT_EQ(ports_.sent[1].data2, 5);
    EXPECT_EQ(TakeReceived(), 1);
}

TEST(AppSettings, PortsAndValuesSurviveTheFileAndBadLinesAreSkipped) {
    AppSettings settings;
    settings.outputPort = "a2j:Midi Through [14] (capture): Port=0";
    settings.inputPort = "";
    settings.values = {{"VCF - Frequency", 101}, {"VCO - Mod - Wave", 2}, {"Odd", 0.1}};
    const AppSettings back = AppSettings::Parse(settings.Format());
    EXPECT_EQ(back.outputPort, settings.outputPort);
    EXPECT_EQ(back.inputPort, "");
    EXPECT_EQ(back.values, settings.values);

    const AppSettings broken = AppSettings::Parse(
        "garbage\n[midi]\r\noutput=Synth\r\n=nameless\n[panel]\nA=nan\nB=1e999\nC=12x\n"
        "D=\nE=-3.5\n[other]\nF=1\n[panel\nG=2\n");
    EXPECT_EQ(broken.outputPort, "Synth");
    EXPECT_EQ(broken.values, (std::map<std::string, double>{{"E", -3.5}})) << "G is in [other]";
}

TEST(AppSettings, SavedAtomicallyBesideTheScaleSettingsAndMissingFilesGiveNothing) {
    const auto folder = std::filesystem::temp_directory_path() / "morvane-app-settings-test";
    std::filesystem::create_directories(folder);
    const std::string path = AppSettings::PathBeside((folder / "GuiScale.ini").string());
    EXPECT_EQ(path, (folder / "Application.ini").string());
    AppSettings settings;
    settings.inputPort = "Synth In";
    settings.values["VCF - Frequency"] = 7;
    ASSERT_TRUE(settings.Save(path));
    const AppSettings loaded = AppSettings::Load(path);
    EXPECT_EQ(loaded.inputPort, "Synth In");
    EXPECT_EQ(loaded.values, settings.values);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no leftovers";
    EXPECT_TRUE(AppSettings::Load((folder / "missing.ini").string()).values.empty());
    std::filesystem::remove_all(folder);
}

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
    for (const char* option : {"--help", "-h,", "--list-ports", "--midi-out NAME",
                               "--midi-in NAME", "--midi-api NAME", "--script"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
