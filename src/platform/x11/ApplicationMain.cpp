// The application on Linux: the panel in a top-level X11 window, MIDI through the ALSA
// sequencer or JACK. With --script it runs the editor from script lines on standard input
// instead, without a display, as the project's host does: the tests drive the panel that way
// and take its pictures.
#include "app/ApplicationScript.h"
#include "app/ControllerApplication.h"
#include "app/RtMidiPorts.h"
#include "graphics/IGraphics.h"
#include "platform/x11/ApplicationWindowX11.h"
#include "platform/x11/ShutdownSignals.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

using platform::x11::ShutdownSignals;

// One line per command, one answer line per command ("ok ..." or "error ...").
int RunScript(ControllerApplication& application, const AppOptions& options) {
    application.ConnectPorts(options);
    ShutdownSignals::AcceptOnThisThread();
    char reply[4096];
    for (std::string line; !application.QuitRequested() && !ShutdownSignals::Received() &&
                           std::getline(std::cin, line);) {
        if (line.empty() || line[0] == '#') continue;
        const int done = RunEditorScriptLine(application.Controller(), line.c_str(), reply,
                                             int(sizeof reply));
        std::printf("%s %s\n", done ? "ok" : "error", reply);
        std::fflush(stdout);
        if (application.Controller().Graphics().IsWindowOpen()) application.PanelShown();
    }
    return 0;
}

platform::x11::ApplicationWindowX11::Placement RememberedPlacement(
    const ControllerApplication& application) {
    const AppSettings& remembered = application.Remembered();
    platform::x11::ApplicationWindowX11::Placement placement;
    if (remembered.windowPosition) {
        placement.x = remembered.windowPosition->x;
        placement.y = remembered.windowPosition->y;
    }
    placement.alwaysOnTop = remembered.alwaysOnTop;
    return placement;
}

// The editor's own thread serves the window; this thread only watches the top-level window
// and waits for Quit or a signal. Neither holds the instance lock while it opens or closes the
// editor: closing waits for the editor's thread, whose work may need the lock.
int RunWindow(ControllerApplication& application, const AppOptions& options) {
    StandaloneController& controller = application.Controller();
    platform::x11::ApplicationWindowX11 window;
    if (!window.Create(ControllerApplication::kCaption, controller.Graphics().Width(),
                       controller.Graphics().Height(), RememberedPlacement(application))) {
        std::fprintf(stderr, "morvane-controller: no X display (is DISPLAY set?)\n");
        return 1;
    }
    application.ConnectPortsAtFirstTick(options);
    if (!controller.OpenEditor(window.Handle())) {
        std::fprintf(stderr, "morvane-controller: the editor window could not be made\n");
        return 1;
    }
    ShutdownSignals::AcceptOnThisThread();
    window.Show();
    application.PanelShown();
    std::fprintf(stderr, "morvane-controller: window shown\n");
    std::fflush(stderr);
    window.Run(
        [&application] { return application.QuitRequested() || ShutdownSignals::Received(); },
        [&controller] { controller.CloseEditor(); },
        [&application](int x, int y) { application.NoteWindowPosition(x, y); });
    if (window.DisplayLost()) {
        std::fprintf(stderr, "morvane-controller: the connection to the X display was lost; "
                             "the settings are saved and the panel ends\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const AppOptions options =
        AppOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!error.empty()) {
        std::fprintf(stderr, "morvane-controller: %s\n%s", error.c_str(), AppOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(AppOptions::Usage(), stdout);
        return 0;
    }
    // Before any thread is made, so that the signals reach the main thread only.
    ShutdownSignals::Install();
    std::string midiError;
    auto ports = std::make_unique<RtMidiPorts>(options.midiApi, midiError);
    if (ports->SystemName().empty()) {
        std::fprintf(stderr, "morvane-controller: no MIDI system could be used:\n%s",
                     midiError.c_str());
    } else {
        std::fprintf(stderr, "morvane-controller: MIDI through %s\n", ports->SystemName().c_str());
    }
    ControllerApplication application(std::move(ports),
                                      ControllerApplication::DefaultSettingsPath());
    if (options.listPorts) {
        std::fputs(application.PortList().c_str(), stdout);
        return 0;
    }
    const int status =
        options.script ? RunScript(application, options) : RunWindow(application, options);
    application.SaveSettings();
    if (const int signal = ShutdownSignals::Received()) ShutdownSignals::Reraise(signal);
    return status;
}
