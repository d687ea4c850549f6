// The one application main's window run over a scripted top-level window and platform: the
// window opens where it was, the editor lives inside it, its moves are remembered, Quit and
// the end of the display close it, and the ports connect on the editor's thread.
#include "EditorFixture.h"
#include "FakeMidiPorts.h"
#include "app/ControllerApplication.h"
#include "app/RunInWindow.h"
#include "graphics/IGraphics.h"
#include "platform/ApplicationPlatform.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// What happened to the window, kept by the test after the window is gone.
struct WindowRecord {
    // Set by Create to the placement it was given; it stays empty if the window was never created.
    std::optional<platform::WindowPlacement> placement;
    bool shown = false;
    bool closeAsked = false;
    bool closingReported = false;
    bool editorOpenInTheLoop = false;
};

// Stands in for a platform top-level window. Create stores its placement in the shared record and
// succeeds only when creatable. Run hands control to the test's loop once and then reports
// Closing. Fault names why the window failed.
class ScriptedApplicationWindow final : public platform::ApplicationWindow {
public:
    using Loop = std::function<void(platform::ApplicationWindowEvents&, ScriptedApplicationWindow&)>;

    ScriptedApplicationWindow(WindowRecord& record, Loop loop, bool creatable, std::string lostWith)
        : record_(record), loop_(std::move(loop)), creatable_(creatable), lostWith_(std::move(lostWith)) {}

    bool Create(const std::string&, int, int, const platform::WindowPlacement& placement) override {
        record_.placement = placement;
        return creatable_;
    }
    void* Handle() const override { return &parent_; }
    void Show() override { record_.shown = true; }
    // One call of the loop is the whole event loop; however it ends, Closing follows.
    void Run(platform::ApplicationWindowEvents& events) override {
        loop_(events, *this);
        record_.closingReported = true;
        events.Closing();
    }
    // Close only records the request: Run still finishes its loop and then reports Closing.
    void Close() override { record_.closeAsked = true; }
    // A window that could not be made says "no display"; one that was made gives lostWith, which
    // is empty when nothing was lost.
    std::string Fault() const override {
        if (!creatable_) return "no display";
        return lostWith_;
    }
    WindowRecord& Record() { return record_; }

private:
    WindowRecord& record_;
    Loop loop_;
    bool creatable_;
    std::string lostWith_;
    mutable int parent_ = 0;
};

// Answers the platform's questions with nothing, except that it collects faults for the test, lets
// the test choose whether the editor has its own thread, and makes windows that report into
// record.
class ScriptedApplicationPlatform final : public platform::ApplicationPlatform {
public:
    std::vector<std::string> Arguments(int, char**) const override { return {}; }
    const char* ProgramName() const override { return "test"; }
    void ShowText(const std::string&, bool) override {}
    void ShowFault(const std::string& text) override { faults.push_back(text); }
    void Note(const std::string&) override {}
    void HoldEndRequests() override {}
    void AcceptEndRequests(platform::ApplicationWindow*) override {}
    bool EndRequested() const override { return false; }
    void Ended() override {}
    bool EditorHasOwnThread() const override { return editorHasOwnThread; }
    std::unique_ptr<platform::ApplicationWindow> MakeWindow() override {
        // Reads loop, creatable and lostWith at the moment the window is made, so a test sets them
        // before Run. The window holds record by reference, so the record outlives it.
        return std::make_unique<ScriptedApplicationWindow>(record, loop, creatable, lostWith);
    }
    void ReportShown(platform::ApplicationWindow&) override {}

    WindowRecord record;
    // With this default loop the window closes as soon as it runs.
    ScriptedApplicationWindow::Loop loop = [](auto&, auto&) {};
    bool creatable = true;
    std::string lostWith;
    bool editorHasOwnThread = true;
    std::vector<std::string> faults;
};

class RunInWindowTest : public ::testing::Test {
protected:
    // Each test gets its own settings file inside the fixture's settings folder.
    RunInWindowTest() { path_ = settings_.Root() + "/Application.ini"; }

    void Start(const std::string& rememberedSettings) {
        // The remembered settings are written before the application is made with this path; an
        // empty text leaves an empty file.
        std::ofstream(path_) << rememberedSettings;
        auto ports = std::make_unique<FakeMidiPorts>();
        ports->outputs = {"Synth Out"};
        // ports_ and editor_ are raw pointers to objects owned by the application; they are
        // replaced when the next Start makes a new application.
        ports_ = ports.get();
        application_ = std::make_unique<ControllerApplication>(std::move(ports), path_);
        IGraphics& graphics = application_->Controller().Graphics();
        auto window = std::make_unique<platform::ScriptedWindowServices>(graphics);
        editor_ = window.get();
        graphics.UseWindowServices(std::move(window));
    }
    int Run(const AppOptions& options = {}) { return RunInWindow(*application_, options, platform_); }
    bool EditorOpen() { return application_->Controller().Graphics().IsWindowOpen(); }

    SettingsFolder settings_;
    std::string path_;
    ScriptedApplicationPlatform platform_;
    std::unique_ptr<ControllerApplication> application_;
    FakeMidiPorts* ports_ = nullptr;
    platform::ScriptedWindowServices* editor_ = nullptr;
};

TEST_F(RunInWindowTest, TheWindowOpensWhereItWasAndRemembersWhereItWent) {
    Start("[window]\nx=300\ny=-20\nalways-on-top=1\n");
    platform_.loop = [this](platform::ApplicationWindowEvents& events, ScriptedApplicationWindow& window) {
        // Checked inside the loop, where the editor must already be open in the window.
        window.Record().editorOpenInTheLoop = EditorOpen();
        EXPECT_FALSE(events.QuitRequested());
        // The saved position must be this move to 120,80, not the 300,-20 the window opened at.
        events.Moved(120, 80);
    };
    EXPECT_EQ(Run(), 0);
    const WindowRecord& window = platform_.record;
    ASSERT_TRUE(window.placement);
    EXPECT_EQ(window.placement->x, 300);
    EXPECT_EQ(window.placement->y, -20);
    EXPECT_TRUE(window.placement->alwaysOnTop);
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.editorOpenInTheLoop);
    EXPECT_TRUE(window.closingReported);
    EXPECT_FALSE(EditorOpen()) << "the editor is closed while the window still exists";
    EXPECT_TRUE(platform_.faults.empty());
    ASSERT_TRUE(application_->SaveSettings());
    const AppSettings saved = AppSettings::Load(path_);
    ASSERT_TRUE(saved.windowPosition);
    EXPECT_EQ(saved.windowPosition->x, 120);
    EXPECT_EQ(saved.windowPosition->y, 80);
}

TEST_F(RunInWindowTest, QuitFromTheMenuClosesTheWindowAndEndsTheLoop) {
    Start("");
    platform_.loop = [this](platform::ApplicationWindowEvents& events, ScriptedApplicationWindow& window) {
        // Quit inside the running loop must both ask the window to close and make QuitRequested
        // true before the loop returns.
        application_->Quit();
        EXPECT_TRUE(window.Record().closeAsked);
        EXPECT_TRUE(events.QuitRequested());
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(platform_.record.closeAsked);
}

// Where the editor has a thread of its own, the ports open at its first tick; elsewhere at
// once, after the window is shown.
TEST_F(RunInWindowTest, ThePortsConnectOnTheEditorsThread) {
    for (const bool ownThread : {true, false}) {
        // Start runs again for each mode, so each pass has a fresh application, ports and editor
        // services.
        Start("");
        platform_.editorHasOwnThread = ownThread;
        AppOptions options;
        options.outputPort = "Synth Out";
        std::string openInTheLoop = "?";
        platform_.loop = [&](platform::ApplicationWindowEvents&, ScriptedApplicationWindow&) {
            // Read before the first tick. With the editor's own thread nothing is open yet;
            // without it, the port is already open when the loop runs.
            openInTheLoop = ports_->openOutput;
            editor_->Tick();
        };
        EXPECT_EQ(Run(options), 0);
        EXPECT_EQ(openInTheLoop, ownThread ? "" : "Synth Out") << ownThread;
        EXPECT_EQ(ports_->openOutput, "Synth Out") << ownThread;
    }
}

TEST_F(RunInWindowTest, AWindowThatCannotBeMadeOrLosesItsDisplayEndsWithOne) {
    const struct {
        bool creatable;
        const char* lostWith;
        const char* fault;
        bool shown;
    } cases[] = {
        {false, "", "no display", false},
        {true, "the display is gone", "the display is gone; the settings are saved and the panel ends", true},
    };
    for (const auto& c : cases) {
        Start("");
        // Reset after Start, which does not touch the platform, so the record and faults of the
        // previous case are gone.
        platform_ = {};
        platform_.creatable = c.creatable;
        platform_.lostWith = c.lostWith;
        // Both failures end with 1 and a single fault; only the window that was made and then lost
        // its display was shown.
        EXPECT_EQ(Run(), 1) << c.fault;
        EXPECT_EQ(platform_.faults, std::vector<std::string>{c.fault});
        EXPECT_EQ(platform_.record.shown, c.shown) << c.fault;
        EXPECT_FALSE(EditorOpen()) << c.fault;
    }
}

}  // namespace
