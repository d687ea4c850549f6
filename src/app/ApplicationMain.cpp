// The panel as an application, on every platform: the controller and its editor in a
// top-level window, MIDI straight to and from the system's ports. The platform (src/platform)
// makes the window and runs its loop; everything the application decides is here.
#include "app/ControllerApplication.h"
#include "app/RtMidiPorts.h"
#include "app/ScriptMode.h"
#include "graphics/IGraphics.h"
#include "platform/ApplicationPlatform.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using platform::ApplicationPlatform;
using platform::ApplicationWindow;

platform::WindowPlacement RememberedPlacement(const ControllerApplication& application) {
    const AppSettings& remembered = application.Remembered();
    platform::WindowPlacement placement;
    if (remembered.windowPosition) {
        placement.x = remembered.windowPosition->x;
        placement.y = remembered.windowPosition->y;
    }
    placement.alwaysOnTop = remembered.alwaysOnTop;
    return placement;
}

// The window's loop serves the application: where the window is, when it ends.
class WindowLoop final : public platform::ApplicationWindowEvents {
public:
    WindowLoop(ControllerApplication& application, const ApplicationPlatform& system)
        : application_(application), system_(system) {}

    bool QuitRequested() override { return application_.QuitRequested() || system_.EndRequested(); }
    void Moved(int x, int y) override { application_.NoteWindowPosition(x, y); }
    void Closing() override { application_.Controller().CloseEditor(); }
    void SessionEnding() override { application_.SaveSettings(); }

private:
    ControllerApplication& application_;
    const ApplicationPlatform& system_;
};

// Neither thread holds the instance lock while it opens or closes the editor: where the
// editor has a thread of its own, closing waits for it, and its work may need the lock.
int RunWindow(ControllerApplication& application, const AppOptions& options,
              ApplicationPlatform& system) {
    StandaloneController& controller = application.Controller();
    const std::unique_ptr<ApplicationWindow> window = system.MakeWindow();
    if (!window->Create(ControllerApplication::kCaption, controller.Graphics().Width(),
                        controller.Graphics().Height(), RememberedPlacement(application))) {
        system.ShowFault(window->Fault());
        return 1;
    }
    if (system.EditorHasOwnThread()) application.ConnectPortsAtFirstTick(options);
    if (!controller.OpenEditor(window->Handle())) {
        system.ShowFault("The editor window could not be made.");
        return 1;
    }
    application.OnQuit([&window] { window->Close(); });
    system.AcceptEndRequests(window.get());
    window->Show();
    application.PanelShown();
    system.ReportShown(*window);
    if (!system.EditorHasOwnThread()) application.ConnectPorts(options);
    WindowLoop loop(application, system);
    window->Run(loop);
    application.OnQuit(nullptr);
    const std::string fault = window->Fault();
    if (fault.empty()) return 0;
    system.ShowFault(fault + "; the settings are saved and the panel ends");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<ApplicationPlatform> system =
        platform::MakeApplicationPlatform(ControllerApplication::kCaption);
    const std::string program = system->ProgramName();
    std::string error;
    const AppOptions options = AppOptions::Parse(system->Arguments(argc, argv), error);
    if (!error.empty()) {
        system->ShowText(program + ": " + error + "\n" + AppOptions::Usage(), true);
        return 2;
    }
    if (options.help) {
        system->ShowText(AppOptions::Usage(), false);
        return 0;
    }
    system->HoldEndRequests();
    std::string midiError;
    auto ports = std::make_unique<RtMidiPorts>(options.midiApi, midiError);
    if (ports->SystemName().empty()) {
        system->Note("no MIDI system could be used:\n" + midiError);
    } else {
        system->Note("MIDI through " + ports->SystemName() + "\n");
    }
    ControllerApplication application(std::move(ports),
                                      ControllerApplication::DefaultSettingsPath());
    if (options.listPorts) {
        std::fputs(application.PortList().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    const ScriptRunner runScript = ScriptMode();
    const int status = options.script && runScript ? runScript(application, options, *system)
                                                   : RunWindow(application, options, *system);
    application.SaveSettings();
    system->Ended();
    return status;
}
