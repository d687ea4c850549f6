// The application on Linux. Until the panel has a window of its own there, it runs the editor
// from script lines on standard input (--script), as the project's host does: the tests
// drive the panel that way and take its pictures; MIDI goes to and comes from real ports.
#include "app/ControllerApplication.h"
#include "app/RtMidiPorts.h"
#include "host/EditorScriptCommand.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One line per command, one answer line per command ("ok ..." or "error ...").
int RunScript(ControllerApplication& application) {
    char reply[4096];
    for (std::string line; !application.QuitRequested() && std::getline(std::cin, line);) {
        if (line.empty() || line[0] == '#') continue;
        const int done = RunEditorScriptLine(application.Controller().Effect(), line.c_str(),
                                             reply, int(sizeof reply));
        std::printf("%s %s\n", done ? "ok" : "error", reply);
        std::fflush(stdout);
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
    std::string midiError;
    auto ports = std::make_unique<RtMidiPorts>(options.midiApi, midiError);
    if (!midiError.empty() && ports->SystemName().empty()) {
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
    application.ConnectPorts(options);
    if (!options.script) {
        std::fprintf(stderr, "morvane-controller: the Linux window is not there yet; "
                             "run with --script to drive the panel from standard input\n");
        return 1;
    }
    const int status = RunScript(application);
    application.SaveSettings();
    return status;
}
