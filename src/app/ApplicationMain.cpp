// The panel as an application, the one main of every platform: the controller and its editor
// in a top-level window (RunInWindow), MIDI straight to and from the system's ports. The
// platform (src/platform) only makes the system calls.
#include "app/ControllerApplication.h"
#include "app/RtMidiPorts.h"
#include "app/RunInWindow.h"
#include "app/ScriptMode.h"
#include "platform/ApplicationPlatform.h"

#include <cstdio>
#include <memory>
#include <string>

using platform::ApplicationPlatform;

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
                                                   : RunInWindow(application, options, *system);
    application.SaveSettings();
    system->Ended();
    return status;
}
