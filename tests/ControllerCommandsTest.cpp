// The main menu's commands, chosen through the "Main Menu" button as a user would.
#include "EditorFixture.h"


#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Messages = std::vector<std::vector<unsigned char>>;

// The 18 controller numbers 40 to 57 with the table's defaults, as Init sends them.
const std::pair<int, int> kDefaults[] = {{40, 24}, {41, 64}, {42, 32},  {43, 33}, {44, 64},
                                         {45, 1},  {46, 1},  {47, 127}, {48, 127}, {49, 64},
                                         {50, 1},  {51, 127}, {52, 64}, {53, 1},  {54, 1},
                                         {55, 33}, {56, 127}, {57, 0}};

// Builds the 18 control-change messages in kDefaults order with the given status byte. The status
// carries the channel, 0xB0 for channel one and 0xB4 for channel five, so one table serves every
// channel.
Messages DefaultMessages(int status) {
    Messages messages;
    for (const auto& [cc, value] : kDefaults) messages.push_back(Bytes(status, cc, value));
    return messages;
}

// Each test starts with the editor open and the opening's MIDI cleared. An empty midiOut later
// therefore means the command under test sent nothing.
class ControllerCommandsTest : public EditorTest {
protected:
    void SetUp() override {
        MakeInstance();
        OpenEditor();
        Host().midiOut.clear();
    }
    // The scripted answer is set before the click on the "Main Menu" button at (20, 10), so the
    // menu that click opens returns that item.
    void Choose(const std::string& item) {
        Window().ChooseMenuItem(item);
        Window().Click(20, 10);
    }
    // The check mark of "Always on top" in the menu shown last.
    bool ShownMark() const { return window_->ShownMenus().back().items[0].checked; }
    // Builds test file paths under the settings root, the same folder the cancelled-save test
    // checks for stray files.
    std::string TemporaryFile(const char* name) { return settings_.Root() + "/" + name; }
};

}  // namespace

TEST_F(ControllerCommandsTest, MenuOpensBelowTheButtonWithTheCommandsInOrder) {
    // With the menu dismissed, nothing is chosen, so merely opening it must send no MIDI.
    Window().DismissNextMenu();
    Window().Click(20, 10);
    ASSERT_EQ(Window().ShownMenus().size(), 1u);
    const auto& menu = Window().ShownMenus().front();
    // The menu opens at (3, 20), below the button that was clicked at (20, 10).
    EXPECT_EQ(menu.x, 3);
    EXPECT_EQ(menu.y, 20);
    const char* texts[] = {"Always on top", "", "Init Controller State", "Load Controller State",
                           "Save Controller State", "", "Transmit Controller State", "",
                           "&Preferences...", "&Quit", "", "&About"};
    ASSERT_EQ(menu.items.size(), std::size(texts));
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        EXPECT_EQ(menu.items[i].text, texts[i]);
        // Identifiers equal the positions, separators included, so "Init Controller State" is 2
        // and "&About" is 11.
        EXPECT_EQ(menu.items[i].identifier, int(i));
        // An empty text marks a separator, at positions 1, 5, 7 and 10.
        EXPECT_EQ(menu.items[i].separator, texts[i][0] == '\0');
    }
    EXPECT_TRUE(Host().midiOut.empty());
}

TEST_F(ControllerCommandsTest, InitSendsEveryDefaultOnChannelOneInControllerOrder) {
    // Moving the frequency off its default shows that Init also writes the parameters: 5 becomes
    // 127, matching the {48, 127} default.
    Parameter(kVcfFrequency).value = 5;
    Choose("Init Controller State");
    EXPECT_EQ(Host().midiOut, DefaultMessages(0xB0));
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127);
}

// After Init or a Load the rows show the new values: the handle is drawn where the value
// is, and a press on the drawn handle passes that value, which sends nothing. Neither
// command sends more than its transmission.
struct NewValuesCase {
    const char* command;
    int expected;  // "VCF - Frequency" after the command
};

class NewValuesInTheRows : public ControllerCommandsTest,
                           public ::testing::WithParamInterface<NewValuesCase> {};

// A file holding 100 is saved first. A click at the left end of the track then sets the value to
// 1, so the command has to move the handle to 127 (Init) or 100 (Load).
TEST_P(NewValuesInTheRows, MoveTheHandlesAndAPressOnOneSendsNothing) {
    const std::string path = TemporaryFile("state.fxp");
    Parameter(kVcfFrequency).value = 100;
    Window().AnswerFileDialog(path);
    Choose("Save Controller State");
    const VellSliderControl& row = Row(kVcfFrequency);
    const IBounds track = row.TrackBounds();
    const int y = row.Bounds().top + 7;
    Window().Click(track.left + 2, y);
    Window().Tick(2);
    ASSERT_EQ(Parameter(kVcfFrequency).value, 1);
    Host().midiOut.clear();

    // Only Load opens a file dialog, so only it gets an answer queued.
    if (GetParam().command == std::string("Load Controller State")) Window().AnswerFileDialog(path);
    Choose(GetParam().command);
    Window().Tick(2);
    // Each command sends exactly one transmission of 18 messages, nothing more.
    EXPECT_EQ(Host().midiOut.size(), 18u);
    ASSERT_EQ(Parameter(kVcfFrequency).value, GetParam().expected);
    // The handle is 10 pixels wide, so its left edge ranges over Width() - 10 + 1 positions,
    // scaled by the normalized value. For example, a 138-pixel track and a value of 0.5 give 129 *
    // 0.5 = 64.5, truncated to 64.
    const int handleLeft =
        track.left + TruncateToInt((track.Width() - 10 + 1) * Row(kVcfFrequency).Value());
    const int handleTop = row.Bounds().top + 4;
    EXPECT_EQ(Pixel(handleLeft, handleTop), kBlack);
    EXPECT_EQ(Pixel(handleLeft + 9, handleTop), kBlack);
    // The left end of the track, where the click left the handle, must be white again.
    EXPECT_EQ(Pixel(track.left, handleTop), kWhite) << "nothing left where the handle was";

    Host().midiOut.clear();
    // A press in the middle of the drawn handle keeps the same value, and an unchanged value sends
    // nothing.
    Window().Click(handleLeft + 5, y);
    EXPECT_TRUE(Host().midiOut.empty());
    EXPECT_EQ(Parameter(kVcfFrequency).value, GetParam().expected);
}

// Test names take the first four letters of the command: "Init" and "Load".
INSTANTIATE_TEST_SUITE_P(Commands, NewValuesInTheRows,
                         ::testing::Values(NewValuesCase{"Init Controller State", 127},
                                           NewValuesCase{"Load Controller State", 100}),
                         [](const auto& info) { return std::string(info.param.command).substr(0, 4); });

// The expected output has four blocks of 18. Init goes out on 0xB0, both Transmits go out on 0xB4
// after the channel is set to 5, and the final Init goes out on 0xB0 again.
TEST_F(ControllerCommandsTest, TransmitUsesTheSelectedChannelAndInitGoesBackToChannelOne) {
    Choose("Init Controller State");
    Parameter(kMidiChannel).value = 5;
    Choose("Transmit Controller State");
    Choose("Transmit Controller State");
    Choose("Init Controller State");
    Messages expected;
    for (int status : {0xB0, 0xB4, 0xB4, 0xB0}) {
        const Messages block = DefaultMessages(status);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(Host().midiOut, expected);
}

// Save sends no MIDI and writes 152 bytes, with a four-byte tag at offset 0 and another at offset
// 8.
TEST_F(ControllerCommandsTest, SaveWritesAProgramFileAndLoadReadsItBackAndTransmits) {
    const std::string path = TemporaryFile("state.fxp");
    Parameter(kVcfFrequency).value = 100;
    Window().AnswerFileDialog(path);
    Choose("Save Controller State");
    EXPECT_TRUE(Host().midiOut.empty());
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bytes.size(), 152u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FxCk");

    // Loading replaces 3 with the saved 100 and transmits. Index 8 of the block is controller 48,
    // sent as 100 on channel one.
    Parameter(kVcfFrequency).value = 3;
    Window().AnswerFileDialog(path);
    Choose("Load Controller State");
    EXPECT_EQ(Parameter(kVcfFrequency).value, 100);
    ASSERT_EQ(Host().midiOut.size(), 18u);
    EXPECT_EQ(Host().midiOut[8], Bytes(0xB0, 48, 100));

    // Each command opened one dialog, and each was given only the "fxp" extension, with no folder,
    // name or title.
    ASSERT_EQ(Window().FileRequests().size(), 2u);
    for (const auto& request : Window().FileRequests()) {
        EXPECT_EQ(request.extensions, "fxp");
        EXPECT_EQ(request.folder, "") << "no start folder: the desktop every time";
        EXPECT_EQ(request.path, "") << "no name proposed, nothing remembered";
        EXPECT_EQ(request.title, "") << "the platform's own title";
    }
    EXPECT_EQ(Window().FileRequests()[0].action, platform::FileAction::kSave);
    EXPECT_EQ(Window().FileRequests()[1].action, platform::FileAction::kOpen);
}

// An empty dialog answer stands for a cancel. Save then writes and sends nothing, while Load still
// transmits the current state, which is the defaults after Init.
TEST_F(ControllerCommandsTest, CancelledLoadStillTransmitsAndCancelledSaveWritesNothing) {
    Window().AnswerFileDialog("");
    Choose("Save Controller State");
    EXPECT_TRUE(Host().midiOut.empty());
    Choose("Init Controller State");
    Host().midiOut.clear();
    Window().AnswerFileDialog("");
    Choose("Load Controller State");
    EXPECT_EQ(Host().midiOut, DefaultMessages(0xB0));
    // After both cancels the settings folder holds only GuiScale.ini, so the cancelled save
    // created no file.
    const std::filesystem::path folder = std::filesystem::path(settings_.GuiScalePath()).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "only GuiScale.ini";
    EXPECT_TRUE(Window().Messages().empty()) << "a cancelled dialog says nothing";
}

// ---- Failed saves and loads say so: a message box names the file and the reason ----

TEST_F(ControllerCommandsTest, SaveIntoAFolderThatDoesNotExistSaysSo) {
    // The message is built from a fixed first line, the path on its own line, a blank line and the
    // reason with a full stop. It is an OK box with an error icon that stays topmost, captioned
    // with the plugin's name and version.
    const std::string path = TemporaryFile("no-such-folder/state.fxp");
    Window().AnswerFileDialog(path);
    Choose("Save Controller State");
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(Window().Messages().size(), 1u);
    const auto& message = Window().Messages()[0];
    EXPECT_EQ(message.text, "The controller state was not saved to the file\n" + path +
                                "\n\nNo such file or directory.");
    EXPECT_EQ(message.caption, "Brackenmoor's Morvane Controller v1.0.0");
    EXPECT_EQ(message.type, platform::kMessageBoxOk | platform::kMessageBoxIconError |
                                platform::kMessageBoxTopmost);
    EXPECT_TRUE(Host().midiOut.empty());
}

// The file is created holding "kept" and made owner-read-only before the dialog returns it. The
// failed save must leave those bytes unchanged.
TEST_F(ControllerCommandsTest, SaveOverAReadOnlyFileLeavesItAndSaysSo) {
    const std::string path = TemporaryFile("locked.fxp");
    std::ofstream(path) << "kept";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Window().AnswerFileDialog(path);
    Choose("Save Controller State");
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept");
    ASSERT_EQ(Window().Messages().size(), 1u);
    EXPECT_EQ(Window().Messages()[0].text, "The controller state was not saved to the file\n" +
                                               path + "\n\nThe file is read-only.");
}

// The three failures are a missing file, content that is not a program file of this plugin, and a
// folder. Each one still transmits the current state and adds exactly one message, the reason
// followed by a note that the current settings went out.
TEST_F(ControllerCommandsTest, LoadOfAFileThatDoesNotLoadSaysSoAndStillTransmits) {
    const std::string missing = TemporaryFile("missing.fxp");
    const std::string foreign = TemporaryFile("foreign.fxp");
    std::ofstream(foreign) << "CcnK but not a program file of this plugin";
    const std::pair<std::string, std::string> cases[] = {
        {missing, "No such file or directory"},
        {foreign, "It is not a program file of Brackenmoor's Morvane Controller v1.0.0"},
        {settings_.Root(), "It is not a regular file"}};
    Choose("Init Controller State");
    for (const auto& [path, reason] : cases) {
        Host().midiOut.clear();
        Window().AnswerFileDialog(path);
        Choose("Load Controller State");
        EXPECT_EQ(Host().midiOut, DefaultMessages(0xB0)) << path;
        ASSERT_FALSE(Window().Messages().empty()) << path;
        EXPECT_EQ(Window().Messages().back().text,
                  "The controller state was not loaded from the file\n" + path + "\n\n" + reason +
                      ".\n\nThe current settings were transmitted instead.");
    }
    EXPECT_EQ(Window().Messages().size(), 3u);
    // No failed load changed a parameter, so the frequency keeps its Init value of 127.
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127);
}

// A save followed by a load of the same file shows no message box at all.
TEST_F(ControllerCommandsTest, SuccessfulSaveAndLoadSayNothing) {
    const std::string path = TemporaryFile("state.fxp");
    Window().AnswerFileDialog(path);
    Choose("Save Controller State");
    Window().AnswerFileDialog(path);
    Choose("Load Controller State");
    EXPECT_TRUE(Window().Messages().empty());
}

// The menu used for the first choice opened while the window was normal, so its mark is cleared.
// The second menu opened while the window was topmost, so its mark is set. A third menu opened
// after moving back is cleared again.
TEST_F(ControllerCommandsTest, AlwaysOnTopFlipsTheWindowAndTheMarkShowsIt) {
    Choose("Always on top");
    EXPECT_FALSE(ShownMark()) << "the window starts in the normal band";
    EXPECT_TRUE(Window().IsTopmost());
    Choose("Always on top");
    EXPECT_TRUE(ShownMark());
    EXPECT_FALSE(Window().IsTopmost());
    Window().DismissNextMenu();
    Window().Click(20, 10);
    EXPECT_FALSE(ShownMark());
}

// The mark shows the window's real band when the menu opens, and the command turns that:
// whether another editor in the same top-level window moved it, or the move failed.
struct RealBandCase {
    const char* name;
    bool movedElsewhere;  // another editor of the same window put it in the topmost band
    // Whether the scripted move between bands succeeds.
    bool moveWorks;
    // The mark expected in the menu the command is chosen from.
    bool markShown;
    // The band expected after the command, and so the mark in the next menu.
    bool topmostAfter;
};

class AlwaysOnTopFollowsTheWindow : public ControllerCommandsTest,
                                    public ::testing::WithParamInterface<RealBandCase> {};

// In "MoveFails" the window starts normal and the move fails, so it stays normal. In
// "TopmostAndMoveFails" the other editor made it topmost, so the mark shows set, and the failed
// move out leaves it topmost.
TEST_P(AlwaysOnTopFollowsTheWindow, MarkAndCommandUseTheRealBand) {
    const RealBandCase& band = GetParam();
    if (band.movedElsewhere) Window().SetTopLevelTopmost(true);
    Window().SetTopmostWorks(band.moveWorks);
    Choose("Always on top");
    EXPECT_EQ(ShownMark(), band.markShown);
    EXPECT_EQ(Window().IsTopmost(), band.topmostAfter);
    Window().DismissNextMenu();
    Window().Click(20, 10);
    EXPECT_EQ(ShownMark(), band.topmostAfter) << "the next menu";
}

INSTANTIATE_TEST_SUITE_P(Bands, AlwaysOnTopFollowsTheWindow,
                         ::testing::Values(RealBandCase{"Normal", false, true, false, true},
                                           RealBandCase{"MadeTopmostElsewhere", true, true, true, false},
                                           RealBandCase{"MoveFails", false, false, false, false},
                                           RealBandCase{"TopmostAndMoveFails", true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two editors, each in a window of its own: one window in the topmost band leaves the other
// editor's mark cleared, and its command puts its own window there too.
TEST_F(ControllerCommandsTest, SecondEditorsMarkAndCommandFollowItsOwnWindow) {
    // The first editor's window goes topmost before a second instance opens its editor in a window
    // with its own scripted services. The second menu must show no mark, and its command must
    // leave the first window topmost.
    Choose("Always on top");
    ASSERT_TRUE(Window().IsTopmost());
    Instance second;
    // The services object is moved into the second controller's graphics, so the reference taken
    // beforehand is how the test drives that window.
    auto services = std::make_unique<platform::ScriptedWindowServices>(second.Controller().Graphics());
    platform::ScriptedWindowServices& secondWindow = *services;
    second.Controller().Graphics().UseWindowServices(std::move(services));
    int parent = 0;
    // effEditOpen returns 1 once the editor is open, and effEditClose closes it again at the end.
    ASSERT_EQ(second.Dispatch(vst::effEditOpen, 0, 0, &parent), 1);
    secondWindow.Tick();
    secondWindow.ChooseMenuItem("Always on top");
    secondWindow.Click(20, 10);
    ASSERT_EQ(secondWindow.ShownMenus().size(), 1u);
    EXPECT_FALSE(secondWindow.ShownMenus().back().items[0].checked);
    EXPECT_TRUE(secondWindow.IsTopmost());
    EXPECT_TRUE(Window().IsTopmost());
    second.Dispatch(vst::effEditClose);
}

// Neither item has any visible effect: no MIDI, no file dialog, no message and no change of band.
TEST_F(ControllerCommandsTest, PreferencesAndQuitDoNothing) {
    Choose("&Preferences...");
    Choose("&Quit");
    EXPECT_TRUE(Host().midiOut.empty());
    EXPECT_TRUE(Window().FileRequests().empty());
    EXPECT_TRUE(Window().Messages().empty());
    EXPECT_FALSE(Window().IsTopmost());
}

// The About box has OK and topmost but no error icon. Its text starts with a fixed name and
// version block, holds exactly 8 line breaks and does not end with one.
TEST_F(ControllerCommandsTest, AboutShowsTheTextAboveOtherWindows) {
    Choose("&About");
    ASSERT_EQ(Window().Messages().size(), 1u);
    const auto& message = Window().Messages().front();
    EXPECT_EQ(message.caption, "Brackenmoor's Morvane Controller v1.0.0");
    EXPECT_EQ(message.type, platform::kMessageBoxOk | platform::kMessageBoxTopmost);
    const std::string& text = message.text;
    EXPECT_EQ(text.rfind("Brackenmoor's Morvane Controller v1.0.0\n\nVersion:\t\t1.0.0 (Jan 30 2019)\n\n"
                         "Coded by: \tBrackenmoor\n\t\t", 0),
              0u);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

// The commands act on the instance that owns the editor, not on the newest instance.
TEST_F(ControllerCommandsTest, CommandsActOnTheInstanceThatOwnsTheEditor) {
    // The newer instance becomes the one CurrentController points to. Transmit must still send its
    // 18 messages through the editor's own host and nothing through the newer one.
    Instance newer;
    ASSERT_EQ(CurrentController.load(), &newer.Controller());
    Choose("Transmit Controller State");
    EXPECT_EQ(Host().midiOut.size(), 18u);
    EXPECT_TRUE(newer.host.midiOut.empty());
}
