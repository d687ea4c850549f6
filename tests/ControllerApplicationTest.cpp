// The panel as an application, with fake MIDI ports and a scripted window: it remembers its
// ports and values and sends nothing at start, Preferences chooses the ports, Quit ends it,
// the editor's changes go to the output port at the plugin's pace, control changes from the
// input port move the rows and nothing goes back, and faults leave the panel working.
#include "EditorFixture.h"
#include "FakeMidiPorts.h"
#include "app/ControllerApplication.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <random>
#include <thread>

namespace {

class ControllerApplicationTest : public ::testing::Test {
protected:
    // settings_ is constructed before this body runs, so Root() is ready here, and WriteSettings
    // can put a file at path_ before Start makes the application read it.
    ControllerApplicationTest() { path_ = settings_.Root() + "/Application.ini"; }

    // Starts the application with these ports there and these command-line choices.
    void Start(const AppOptions& options = {}) {
        // The fake offers two outputs and one input; names the tests use that are not in these
        // lists, such as "Unplugged Synth", cannot be opened.
        auto ports = std::make_unique<FakeMidiPorts>();
        ports->outputs = {"Synth Out", "Other Out"};
        ports->inputs = {"Synth In"};
        // The raw pointer is taken before the ports are moved into the application, which then
        // owns them; it stays valid only until application_ is reset or replaced.
        ports_ = ports.get();
        application_ = std::make_unique<ControllerApplication>(std::move(ports), path_);
        IGraphics& graphics = application_->Controller().Graphics();
        // The scripted window is installed before OpenEditor, so the editor opens in it, and its
        // menus, clicks, dialogs and messages can be driven and read by the tests.
        auto window = std::make_unique<platform::ScriptedWindowServices>(graphics);
        window_ = window.get();
        graphics.UseWindowServices(std::move(window));
        int parent = 0;
        // ASSERT_TRUE returns only from Start, not from the test, so a failure here leaves the
        // calling test running with ports and window not connected.
        ASSERT_TRUE(application_->Controller().OpenEditor(&parent));
        // Ports are connected after the editor is open, so a port that cannot be opened shows as a
        // message in the scripted window, as the fault test counts; the Tick that follows is the
        // editor's first tick.
        application_->ConnectPorts(options);
        window_->Tick();
    }

    // The temporary stream is flushed and closed at the end of the statement, so the whole text is
    // on disk before anything reads it.
    void WriteSettings(const std::string& text) { std::ofstream(path_) << text; }

    // The choice is queued first; the click at (20, 10) is what brings the menu up in these tests,
    // and that menu then takes the queued item.
    void Choose(const std::string& item) {
        window_->ChooseMenuItem(item);
        window_->Click(20, 10);
    }

    IParameter& Parameter(int index) { return application_->Controller().Parameter(index); }
    // Opens Preferences and dismisses its next menu without choosing, so no port changes; the
    // marks are read from the last menu shown, and only items under the named submenu count,
    // giving an empty list if it is absent.
    std::vector<std::string> CheckedIn(const std::string& submenu) {
        window_->ChooseMenuItem("&Preferences...");
        window_->DismissNextMenu();
        window_->Click(20, 10);
        std::vector<std::string> checked;
        for (const auto& item : window_->ShownMenus().back().items) {
            if (item.text != submenu) continue;
            for (const auto& port : item.submenu) {
                if (port.checked) checked.push_back(port.text);
            }
        }
        return checked;
    }
    // The pixel at (x, y) of what the editor drew, as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) {
        // Each row starts stride bytes after the previous one and each pixel is read as 32 bits;
        // the mask drops the top byte to leave 0xRRGGBB.
        const platform::PixelBuffer& buffer = application_->Controller().Graphics().BackBuffer();
        const auto* row = reinterpret_cast<const std::uint8_t*>(buffer.pixels) + y * buffer.stride;
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // Returns the first control bound to that parameter; a parameter with no row throws, so the
    // test fails instead of reading a control that is not there.
    const IControl& RowOf(int index) {
        for (const auto& control : application_->Controller().Graphics().Controls()) {
            if (control->ParamIndex() == index) return *control;
        }
        throw std::runtime_error("no row");
    }

    // Declared first, so it is destroyed last: the application and its ports are gone before the
    // settings folder is.
    SettingsFolder settings_;
    std::string path_;
    std::unique_ptr<ControllerApplication> application_;
    // Neither pointer owns anything; both point into objects held by application_.
    FakeMidiPorts* ports_ = nullptr;
    platform::ScriptedWindowServices* window_ = nullptr;
};

// The remembered file picks the ports and values; the channel's 40 is out of range and comes back
// as 16, and restoring values sends nothing and reports nothing.
TEST_F(ControllerApplicationTest, StartsWithTheRememberedPortsAndValuesAndSendsNothing) {
    WriteSettings("[midi]\noutput=Other Out\ninput=Synth In\n"
                  "[panel]\nVCF - Frequency=101\nVCO - Mod - Wave=3\nMIDI Channel=40\n");
    Start();
    EXPECT_EQ(ports_->openOutput, "Other Out");
    EXPECT_EQ(ports_->openInput, "Synth In");
    EXPECT_EQ(Parameter(kVcfFrequency).value, 101);
    EXPECT_EQ(Parameter(kModWave).value, 3);
    EXPECT_EQ(Parameter(kMidiChannel).value, 16) << "kept in range";
    // The row shows the restored value in its normalized form, not the raw 101.
    EXPECT_EQ(RowOf(kVcfFrequency).Value(), Parameter(kVcfFrequency).NormalizedOf(101));
    EXPECT_TRUE(ports_->sent.empty());
    EXPECT_TRUE(application_->Reported().empty());
}

// An empty input port on the command line overrides the remembered "Synth In" and leaves no input
// open.
TEST_F(ControllerApplicationTest, TheCommandLineChoosesInsteadOfTheRememberedPorts) {
    WriteSettings("[midi]\noutput=Other Out\ninput=Synth In\n");
    AppOptions options;
    options.outputPort = "Synth Out";
    options.inputPort = "";
    Start(options);
    EXPECT_EQ(ports_->openOutput, "Synth Out");
    EXPECT_EQ(ports_->openInput, "");
}

// Where the editor has a thread of its own, the ports are opened (and faults shown) there.
TEST_F(ControllerApplicationTest, PortsCanBeConnectedAtTheEditorsFirstTick) {
    // The first Start has already ticked, so ConnectPortsAtFirstTick waits for the next tick; that
    // tick opens "Synth Out" and shows one message for the missing "Unplugged" input, and a later
    // tick shows it no second time.
    Start();
    AppOptions options;
    options.outputPort = "Synth Out";
    options.inputPort = "Unplugged";
    application_->ConnectPortsAtFirstTick(options);
    EXPECT_EQ(ports_->openOutput, "");
    window_->Tick();
    EXPECT_EQ(ports_->openOutput, "Synth Out");
    EXPECT_EQ(window_->Messages().size(), 1u);
    window_->Tick();
    EXPECT_EQ(window_->Messages().size(), 1u) << "once";
}

TEST_F(ControllerApplicationTest, PreferencesChoosesPortsFromTheEditorsMenusAndRemembersThem) {
    Start();
    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Output > Other Out");
    window_->Click(20, 10);
    EXPECT_EQ(ports_->openOutput, "Other Out");
    // The last menu shown is the one from before the choice took effect, so "None" is still
    // checked; each submenu starts with "None", which is why the input's port is at index 1 and
    // "Other Out" at index 2.
    const auto& shown = window_->ShownMenus().back().items;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "MIDI Output");
    ASSERT_EQ(shown[0].submenu.size(), 3u);
    EXPECT_EQ(shown[0].submenu[0].text, "None");
    EXPECT_TRUE(shown[0].submenu[0].checked);
    EXPECT_EQ(shown[1].submenu[1].text, "Synth In");

    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Input > Synth In");
    window_->Click(20, 10);
    EXPECT_EQ(ports_->openInput, "Synth In");
    EXPECT_TRUE(window_->ShownMenus().back().items[0].submenu[2].checked) << "Other Out";

    // Choosing a port writes the settings file at once, without a save or quit.
    const AppSettings saved = AppSettings::Load(path_);
    EXPECT_EQ(saved.outputPort, "Other Out");
    EXPECT_EQ(saved.inputPort, "Synth In");

    // Choosing "None" closes the output and is remembered as an empty name.
    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Output > None");
    window_->Click(20, 10);
    EXPECT_EQ(ports_->openOutput, "");
    EXPECT_EQ(AppSettings::Load(path_).outputPort, "");
}

TEST_F(ControllerApplicationTest, QuitEndsTheApplication) {
    Start();
    int quits = 0;
    application_->OnQuit([&] { ++quits; });
    EXPECT_FALSE(application_->QuitRequested());
    Choose("&Quit");
    EXPECT_TRUE(application_->QuitRequested());
    EXPECT_EQ(quits, 1);
}

// Editor changes go out at once; Transmit sends every bound setting at least 1 ms apart.
TEST_F(ControllerApplicationTest, TheEditorSendsToTheOutputPortAtThePluginsPace) {
    // An editor change goes out at once as one control change: status 0xB0, controller 48, and the
    // value 100 unchanged.
    AppOptions options;
    options.outputPort = "Synth Out";
    Start(options);
    application_->Controller().SetParameterFromEditor(kVcfFrequency,
                                                      Parameter(kVcfFrequency).NormalizedOf(100));
    ASSERT_EQ(ports_->sent.size(), 1u);
    EXPECT_EQ(ports_->sent[0].status, 0xB0);
    EXPECT_EQ(ports_->sent[0].data1, 48);
    EXPECT_EQ(ports_->sent[0].data2, 100);

    ports_->sent.clear();
    const auto started = std::chrono::steady_clock::now();
    Choose("Transmit Controller State");
    const auto took = std::chrono::steady_clock::now() - started;
    // Transmit sends the 18 bound settings, each followed by 1 ms, so the menu call takes at least
    // 18 ms.
    EXPECT_EQ(ports_->sent.size(), 18u);
    EXPECT_GE(took, std::chrono::milliseconds(18)) << "1 ms after each message";
}

TEST_F(ControllerApplicationTest, ControlChangesFromTheInputMoveRowsAndNothingGoesBack) {
    AppOptions options;
    options.outputPort = "Synth Out";
    options.inputPort = "Synth In";
    Start(options);
    // Neither delivery is applied on arrival: the value stays 127 until the next tick, and the
    // note is taken by no row and sent nowhere.
    ASSERT_TRUE(ports_->Deliver({0, 0xB0, 48, 20}));
    ASSERT_TRUE(ports_->Deliver({0, 0x90, 60, 100}));
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127) << "taken at the editor's next tick";
    window_->Tick();
    EXPECT_EQ(Parameter(kVcfFrequency).value, 20);
    EXPECT_EQ(RowOf(kVcfFrequency).Value(), Parameter(kVcfFrequency).NormalizedOf(20));
    EXPECT_TRUE(ports_->sent.empty()) << "no echo, no MIDI through";

    // Setting the value that was just received sends nothing, since the received value is treated
    // as already sent.
    application_->Controller().SetParameterFromEditor(kVcfFrequency,
                                                      Parameter(kVcfFrequency).NormalizedOf(20));
    EXPECT_TRUE(ports_->sent.empty()) << "the received value counts as sent";
}

TEST_F(ControllerApplicationTest, FaultsNameThePortAndThePanelKeepsWorking) {
    AppOptions options;
    options.outputPort = "Unplugged Synth";
    options.inputPort = "Synth In";
    Start(options);
    // Start showed one message for the output that could not be opened, naming the port in quotes.
    ASSERT_EQ(window_->Messages().size(), 1u);
    EXPECT_NE(window_->Messages()[0].text.find("\"Unplugged Synth\""), std::string::npos);

    // With no output, Transmit and editor changes still move the values (0.0 becomes the row's
    // minimum, 1) but send nothing.
    Choose("Transmit Controller State");
    application_->Controller().SetParameterFromEditor(kVcfFrequency, 0.0);
    EXPECT_EQ(Parameter(kVcfFrequency).value, 1);
    EXPECT_TRUE(ports_->sent.empty());

    // Removing the input from the fake and checking again adds a second report, shown in the
    // status line rather than as a new message box, and deliveries then fail.
    ports_->inputs.clear();
    application_->CheckPorts();
    ASSERT_EQ(application_->Reported().size(), 2u);
    EXPECT_NE(application_->Reported()[1].find("\"Synth In\" has gone away"), std::string::npos);
    EXPECT_EQ(window_->Messages().size(), 1u) << "the status line says it";
    EXPECT_FALSE(ports_->Deliver({0, 0xB0, 48, 20}));
}

TEST_F(ControllerApplicationTest, PortsAndValuesAreRememberedForTheNextStart) {
    AppOptions options;
    options.outputPort = "Synth Out";
    Start(options);
    application_->Controller().SetParameterFromEditor(kVcfFrequency,
                                                      Parameter(kVcfFrequency).NormalizedOf(55));
    // SaveSettings writes the chosen output and the value; the restart without options takes both
    // from the file and sends nothing.
    ASSERT_TRUE(application_->SaveSettings());
    application_.reset();

    Start();
    EXPECT_EQ(ports_->openOutput, "Synth Out");
    EXPECT_EQ(Parameter(kVcfFrequency).value, 55);
    EXPECT_TRUE(ports_->sent.empty());
}

// Every value comes back as it was, the defaults outside a row's range (0 where it runs from
// 1) included; a port that could not be used leaves the remembered one; the window's place and
// band are kept.
TEST_F(ControllerApplicationTest, RemembersExactlyAndOnlyWhatWorked) {
    // The command line asks for a missing output, so the remembered "Other Out" must survive the
    // save; the value is set directly on the parameter and is still saved.
    WriteSettings("[midi]\noutput=Other Out\ninput=Synth In\n");
    AppOptions options;
    options.outputPort = "Unplugged Synth";
    Start(options);
    Parameter(kVcfFrequency).value = 55;
    std::vector<double> saved;
    for (int i = 0; i < application_->Controller().ParameterCount(); ++i) {
        saved.push_back(Parameter(i).value);
    }
    // A negative window position is kept as given, along with the always-on-top band chosen next.
    application_->NoteWindowPosition(-120, 85);
    Choose("Always on top");
    ASSERT_TRUE(window_->IsTopmost());
    ASSERT_TRUE(application_->SaveSettings());
    const AppSettings file = AppSettings::Load(path_);
    EXPECT_EQ(file.outputPort, "Other Out") << "not the port that is not there";
    EXPECT_EQ(file.inputPort, "Synth In");
    application_.reset();

    Start();
    for (int i = 0; i < application_->Controller().ParameterCount(); ++i) {
        EXPECT_EQ(Parameter(i).value, saved[std::size_t(i)]) << Parameter(i).name;
    }
    const AppSettings& remembered = application_->Remembered();
    ASSERT_TRUE(remembered.windowPosition.has_value());
    EXPECT_EQ(*remembered.windowPosition, (AppSettings::Position{-120, 85}));
    EXPECT_TRUE(remembered.alwaysOnTop);
    EXPECT_EQ(ports_->openOutput, "Other Out");

    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Output > None");
    window_->Click(20, 10);
    EXPECT_EQ(AppSettings::Load(path_).outputPort, "") << "None worked";
}

// No editor was opened, so neither save writes: SaveSettings returns false and the file stays byte
// for byte as written.
TEST_F(ControllerApplicationTest, WritesNothingBeforeThePanelWasShown) {
    const std::string before = "[midi]\noutput=Other Out\ninput=Synth In\n";
    WriteSettings(before);
    auto ports = std::make_unique<FakeMidiPorts>();
    ControllerApplication application(std::move(ports), path_);
    application.ConnectPorts({});
    EXPECT_FALSE(application.SaveSettings());
    application.SaveIfChanged();
    std::ifstream file(path_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), before);
}

// The ticks save what changed once a second, so a kill or a power loss costs a second.
TEST_F(ControllerApplicationTest, ChangesAreSavedWithoutQuitting) {
    // SaveIfChanged writes only when something changed; after the file is removed, a second call
    // with no change leaves it removed.
    Start();
    application_->Controller().SetParameterFromEditor(kVcfFrequency,
                                                      Parameter(kVcfFrequency).NormalizedOf(33));
    application_->SaveIfChanged();
    EXPECT_EQ(AppSettings::Load(path_).values.at("VCF - Frequency"), 33);
    std::filesystem::remove(path_);
    application_->SaveIfChanged();
    EXPECT_FALSE(std::filesystem::exists(path_)) << "nothing changed, nothing written";
}

// Each case puts something unwritable at path_; two failed SaveSettings and a SaveIfChanged in
// between still add exactly one message naming the path.
TEST_F(ControllerApplicationTest, ASettingsFileThatCannotBeWrittenIsNamedOnce) {
    const std::string folder = settings_.Root();
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(path_); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }},
        {"a loop of links", [&] {
             // The first link points at a loop link that does not exist yet, then the loop link
             // points back, so resolving path_ never ends.
             std::filesystem::create_symlink(folder + "/loop", path_);
             std::filesystem::create_symlink(path_, folder + "/loop");
         }},
        {"a dangling link", [&] {
             std::filesystem::create_symlink(folder + "/gone/Application.ini", path_);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        Start();
        const std::size_t before = window_->Messages().size();
        application_->Controller().SetParameterFromEditor(kVcfFrequency, 0.5);
        EXPECT_FALSE(application_->SaveSettings());
        application_->Controller().SetParameterFromEditor(kVcfFrequency, 0.25);
        application_->SaveIfChanged();
        EXPECT_FALSE(application_->SaveSettings());
        ASSERT_EQ(window_->Messages().size(), before + 1) << "once";
        const std::string& text = window_->Messages().back().text;
        EXPECT_NE(text.find("could not be saved"), std::string::npos) << text;
        EXPECT_NE(text.find(path_), std::string::npos) << text;
        application_.reset();
        // Both links are removed and remove_all also takes the folder case, so the next case
        // starts with nothing at path_.
        std::filesystem::remove(folder + "/loop");
        std::filesystem::remove_all(path_);
    }
}

// The application's Load and Save dialogs are titled and start where the last one ended; a
// Load sends only what it loaded.
TEST_F(ControllerApplicationTest, ProgramFileDialogsAndALoadThatSendsOnlyWhatItLoaded) {
    AppOptions options;
    options.outputPort = "Synth Out";
    Start(options);
    const std::string file = settings_.Root() + "/bass.fxp";
    // An empty answer cancels the dialog; the cancelled Save and Load record requests but change
    // neither the file name nor the folder.
    window_->AnswerFileDialog("");
    Choose("Save Controller State");
    window_->AnswerFileDialog("");
    Choose("Load Controller State");
    EXPECT_TRUE(ports_->sent.empty()) << "a cancelled Load sends nothing";

    std::ofstream(settings_.Root() + "/broken.fxp") << "not a program";
    window_->AnswerFileDialog(settings_.Root() + "/broken.fxp");
    Choose("Load Controller State");
    EXPECT_TRUE(ports_->sent.empty()) << "a failed Load sends nothing";
    ASSERT_FALSE(window_->Messages().empty());
    EXPECT_NE(window_->Messages().back().text.find(
                  "The panel and the synthesizer were left as they were."),
              std::string::npos);

    // Saving, then moving a value, then loading that file sends all 18 bound settings, not only
    // the value that differs.
    window_->AnswerFileDialog(file);
    Choose("Save Controller State");
    application_->Controller().SetParameterFromEditor(kVcfFrequency, 0.0);
    ports_->sent.clear();
    window_->AnswerFileDialog(file);
    Choose("Load Controller State");
    EXPECT_EQ(ports_->sent.size(), 18u) << "a loaded file is sent";
    window_->AnswerFileDialog("");
    Choose("Save Controller State");

    // Six dialogs were opened: the two cancelled, the failed Load, the Save, the Load and the last
    // cancelled Save; the folder stays empty until a Save succeeds, and the last Save proposes the
    // name of the file last loaded.
    const auto& requests = window_->FileRequests();
    ASSERT_EQ(requests.size(), 6u);
    const struct {
        platform::FileAction action;
        const char* title;
        std::string path;
        std::string folder;
    } expected[] = {
        {platform::FileAction::kSave, "Save program file", "Morvane Controller.fxp", ""},
        {platform::FileAction::kOpen, "Load program file", "", ""},
        {platform::FileAction::kOpen, "Load program file", "", ""},
        {platform::FileAction::kSave, "Save program file", "Morvane Controller.fxp", ""},
        {platform::FileAction::kOpen, "Load program file", "", settings_.Root() + "/"},
        {platform::FileAction::kSave, "Save program file", "bass.fxp", settings_.Root() + "/"},
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].action, expected[i].action);
        EXPECT_EQ(requests[i].title, expected[i].title);
        EXPECT_EQ(requests[i].path, expected[i].path);
        EXPECT_EQ(requests[i].folder, expected[i].folder);
    }
}

// A message box as wide as its text keeps a shorter caption whole, and an address that starts
// its line is not broken.
TEST_F(ControllerApplicationTest, AboutHasACaptionShorterThanItsTextAndAddressesOnLinesOfTheirOwn) {
    // Every line of the About text is checked for tabs, and a line that holds an address must
    // begin with it; the caption must be more than ten characters shorter than the widest line.
    Start();
    Choose("&About");
    ASSERT_EQ(window_->Messages().size(), 1u);
    const auto& about = window_->Messages()[0];
    std::size_t widest = 0;
    std::istringstream lines(about.text);
    for (std::string line; std::getline(lines, line);) {
        widest = std::max(widest, line.size());
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        if (line.find("https://") != std::string::npos || line.find('@') != std::string::npos) {
            EXPECT_TRUE(line.rfind("https://", 0) == 0 || line.rfind("morvane@", 0) == 0) << line;
        }
    }
    EXPECT_EQ(about.caption, "About Morvane Controller");
    EXPECT_LT(about.caption.size() + 10, widest) << "room for the caption's buttons";
    EXPECT_NE(about.text.find(MorvaneController::kPluginName), std::string::npos);
}

TEST_F(ControllerApplicationTest, AStatusLineBelowThePanelSaysWhereTheMidiGoes) {
    Start();
    IGraphics& graphics = application_->Controller().Graphics();
    EXPECT_EQ(graphics.Width(), 400);
    EXPECT_EQ(graphics.Height(), 362 + 16) << "the panel and the line below it";
    // A controller made with no status line keeps the panel's bare height of 362.
    StandaloneController plugin(nullptr);
    EXPECT_EQ(plugin.Graphics().Height(), 362) << "no line without one given";
    EXPECT_EQ(application_->Status().Text(),
              "No MIDI output: choose one in Preferences  \u00b7  In: none");
    EXPECT_EQ(Pixel(200, 362), 0xAAAAAAu) << "the line's top rule";
    EXPECT_EQ(Pixel(200, 377), 0xECECECu);
    EXPECT_EQ(Pixel(346, 370), 0xC8C8C8u) << "the out light, dark";

    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Output > Synth Out");
    window_->Click(20, 10);
    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Input > Synth In");
    window_->Click(20, 10);
    window_->Tick();
    EXPECT_EQ(application_->Status().Text(), "Out: Synth Out  \u00b7  In: Synth In");

    // The editor's send lights the out light and the delivered control change lights the in light;
    // after StatusLine::kLitFor the next tick darkens them.
    application_->Controller().SetParameterFromEditor(kVcfFrequency, 0.5);
    ASSERT_TRUE(ports_->Deliver({0, 0xB0, 49, 3}));
    window_->Tick();
    EXPECT_TRUE(application_->Status().OutputLit());
    EXPECT_TRUE(application_->Status().InputLit());
    EXPECT_EQ(Pixel(346, 370), 0x28C828u) << "the out light, lit";
    EXPECT_EQ(Pixel(376, 370), 0x28C828u) << "the in light, lit";
    std::this_thread::sleep_for(StatusLine::kLitFor + std::chrono::milliseconds(20));
    window_->Tick();
    EXPECT_FALSE(application_->Status().OutputLit());
    EXPECT_EQ(Pixel(346, 370), 0xC8C8C8u);
}

TEST_F(ControllerApplicationTest, TheStatusLineScalesWithThePanel) {
    Start();
    const IControl& handle = *application_->Controller().Graphics().Controls().back();
    const IBounds corner = handle.Bounds();
    // Dragging the last control, the corner handle, to 800 by 756 gives (800 + 756) / (400 + 378)
    // = 2, so every status-line pixel checked here is at twice its place.
    window_->Drag(corner.right - 3, corner.bottom - 3, 800, 756);  // (x + y) / (400 + 378) = 2
    IGraphics& graphics = application_->Controller().Graphics();
    ASSERT_EQ(graphics.Width(), 800);
    EXPECT_EQ(graphics.Height(), 756);
    window_->Tick();
    EXPECT_EQ(Pixel(400, 724), 0xAAAAAAu) << "the rule under the panel's 724 pixels";
    EXPECT_EQ(Pixel(400, 754), 0xECECECu) << "32 pixels high";
    EXPECT_EQ(Pixel(692, 740), 0xC8C8C8u) << "the out light, twice as far in";
}

TEST_F(ControllerApplicationTest, APortThatComesBackIsConnectedAgainAndTheMarksShowTheTruth) {
    AppOptions options;
    options.outputPort = "Synth Out";
    Start(options);
    EXPECT_EQ(CheckedIn("MIDI Output"), std::vector<std::string>{"Synth Out"});
    // When the output disappears, the check and tick show no message box; the status line says it
    // is waiting, and the marks show "None" because nothing is connected.
    ports_->outputs = {"Other Out"};
    application_->CheckPorts();
    window_->Tick();
    EXPECT_TRUE(window_->Messages().empty()) << "no box to dismiss before it can reconnect";
    EXPECT_EQ(application_->Status().Text().find("Out: Synth Out (not there: waiting for it)"),
              0u);
    EXPECT_EQ(CheckedIn("MIDI Output"), std::vector<std::string>{"None"});

    // When the port is listed again it is reopened without user action, the mark returns, and
    // edits are sent again.
    ports_->outputs = {"Synth Out", "Other Out"};
    application_->CheckPorts();
    window_->Tick();
    EXPECT_EQ(ports_->openOutput, "Synth Out");
    EXPECT_EQ(application_->Status().Text().find("Out: Synth Out (connected again)"), 0u);
    EXPECT_EQ(CheckedIn("MIDI Output"), std::vector<std::string>{"Synth Out"});
    application_->Controller().SetParameterFromEditor(kVcfFrequency, 0.0);
    EXPECT_EQ(ports_->sent.size(), 1u);

    // A port the fake refuses to open is not marked, so the mark still shows "None".
    ports_->refused = {"Other Out"};
    window_->ChooseMenuItem("&Preferences...");
    window_->ChooseMenuItem("MIDI Output > Other Out");
    window_->Click(20, 10);
    EXPECT_EQ(CheckedIn("MIDI Output"), std::vector<std::string>{"None"}) << "not connected";
}

TEST_F(ControllerApplicationTest, TheEndOfJackIsSaidAndThePortsConnectAgainWhenItRuns) {
    AppOptions options;
    options.outputPort = "Synth Out";
    options.inputPort = "Synth In";
    Start(options);
    // The first tick after the stop only repaints the status line; the message box opens at the
    // second tick, and restarting adds no further box.
    ports_->stopped = true;
    window_->Tick();
    EXPECT_EQ(application_->Status().Text(), "MIDI through JACK has stopped: waiting for it");
    EXPECT_TRUE(window_->Messages().empty()) << "the line is repainted before the box opens";
    window_->Tick();
    ASSERT_EQ(window_->Messages().size(), 1u);
    EXPECT_EQ(window_->Messages()[0].text.find("MIDI through JACK has stopped"), 0u);
    ports_->restartable = true;
    application_->CheckPorts();
    window_->Tick();
    EXPECT_EQ(ports_->openOutput, "Synth Out");
    EXPECT_EQ(ports_->openInput, "Synth In");
    EXPECT_EQ(application_->Status().Text(),
              "Out: Synth Out (connected again)  \u00b7  In: Synth In (connected again)");
    EXPECT_EQ(window_->Messages().size(), 1u) << "running again is news, not an alert";
}

// 1,200 control changes and then one final value for each of CC 40-57, all before the
// editor's next tick: the rows end at the final values.
TEST_F(ControllerApplicationTest, ABurstFromTheInstrumentLeavesEveryRowAtTheLastValueSent) {
    AppOptions options;
    options.inputPort = "Synth In";
    Start(options);
    // The fixed seed makes the 1,200 random controller numbers (40 to 57) and values (0 to 127)
    // the same on every run.
    std::mt19937 random(5);
    for (int i = 0; i < 1200; ++i) {
        ASSERT_TRUE(ports_->Deliver(
            {0, 0xB0, std::uint8_t(40 + random() % 18), std::uint8_t(random() % 128)}));
    }
    for (int controller = 40; controller <= 57; ++controller) {
        ASSERT_TRUE(ports_->Deliver({0, 0xB0, std::uint8_t(controller), 51}));
    }
    window_->Tick();
    int rows = 0;
    for (const auto& [index, binding] : application_->Controller().Bindings()) {
        // The expected value goes through ParameterValueFor, because a row may map the received 51
        // to a value of its own range rather than take it as is.
        if (binding.ccNumber <= 0) continue;  // the channel
        ++rows;
        IParameter& parameter = Parameter(index);
        EXPECT_EQ(parameter.value, binding.ParameterValueFor(51, parameter)) << parameter.name;
    }
    EXPECT_EQ(rows, 18);
}

}  // namespace
