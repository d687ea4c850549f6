/*
 * Supplies the scripted runner. Ports are connected first; then each line on standard input is run
 * against the controller and answered with one "ok" or "error" line, until a quit, a platform end
 * request or the end of input.
 */
#include "app/ScriptMode.h"

#include "app/ApplicationScript.h"
#include "app/ControllerApplication.h"
#include "graphics/IGraphics.h"
#include "platform/ApplicationPlatform.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int RunScript(ControllerApplication& application, const AppOptions& options,
              platform::ApplicationPlatform& system) {
    application.ConnectPorts(options);
    system.AcceptEndRequests(nullptr);
    char reply[4096];
    for (std::string line; !application.QuitRequested() && !system.EndRequested() &&
                           std::getline(std::cin, line);) {
        // Blank lines and lines starting with # get no answer.
        if (line.empty() || line[0] == '#') continue;
        const int done = RunEditorScriptLine(application.Controller(), line.c_str(), reply,
                                             int(sizeof reply));
        std::printf("%s %s\n", done ? "ok" : "error", reply);
        std::fflush(stdout);
        // After any line that leaves the editor's window open, the application is told the panel
        // is shown.
        if (application.Controller().Graphics().IsWindowOpen()) application.PanelShown();
    }
    return 0;
}

}  // namespace

ScriptRunner ScriptMode() { return &RunScript; }
