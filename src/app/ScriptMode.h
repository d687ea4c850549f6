#pragma once

#include "app/AppOptions.h"

class ControllerApplication;
namespace platform {
class ApplicationPlatform;
}

// --script: the editor worked from script lines on standard input instead of a window, one
// answer line ("ok ..." or "error ...") per line, without a display, as the project's host
// does: the tests drive the panel that way and take its pictures.
using ScriptRunner = int (*)(ControllerApplication& application, const AppOptions& options,
                             platform::ApplicationPlatform& system);

// Null where the build has no scripted window (Windows): there the option shows the window.
ScriptRunner ScriptMode();
