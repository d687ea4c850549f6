#pragma once

#include "app/AppOptions.h"

class ControllerApplication;
namespace platform {
class ApplicationPlatform;
}

// The application in the platform's top-level window: the window where it was last time, the
// editor in it, the ports connected on the editor's thread, the window's moves remembered,
// the editor closed before the window goes. Returns the program's status: 1 when the window
// could not be made or its display went away (said through `system`), else 0. Nothing is
// saved here. Main thread; it holds no lock while it opens or closes the editor: where the
// editor has a thread of its own, closing waits for it, and its work may need the lock.
int RunInWindow(ControllerApplication& application, const AppOptions& options,
                platform::ApplicationPlatform& system);
