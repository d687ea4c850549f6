/*
 * Runs the application in a platform window: the window is made where it was last time, the editor
 * is opened in it, and the window's loop then serves the application through WindowLoop until a
 * quit. Ports are connected at the editor thread's first tick or, where there is no such thread,
 * right after the window is shown. The quit hook is cleared once the loop ends.
 */
#include "app/RunInWindow.h"

#include "app/ControllerApplication.h"
#include "graphics/IGraphics.h"
#include "platform/ApplicationPlatform.h"

#include <memory>
#include <string>

namespace {

using platform::ApplicationPlatform;
using platform::ApplicationWindow;

// Without a remembered position the placement keeps its own x and y; always-on-top is copied
// either way.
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

    // The loop ends on either the application's quit or the platform's end request.
    bool QuitRequested() override { return application_.QuitRequested() || system_.EndRequested(); }
    void Moved(int x, int y) override { application_.NoteWindowPosition(x, y); }
    void Closing() override { application_.Controller().CloseEditor(); }
    void SessionEnding() override { application_.SaveSettings(); }

private:
    ControllerApplication& application_;
    const ApplicationPlatform& system_;
};

}  // namespace

int RunInWindow(ControllerApplication& application, const AppOptions& options,
                ApplicationPlatform& system) {
    StandaloneController& controller = application.Controller();
    const std::unique_ptr<ApplicationWindow> window = system.MakeWindow();
    if (!window->Create(ControllerApplication::kCaption, controller.Graphics().Width(),
                        controller.Graphics().Height(), RememberedPlacement(application))) {
        system.ShowFault(window->Fault());
        return 1;
    }
    // Where the editor has its own thread, the connecting is queued before the editor opens, so it
    // runs at that thread's first tick.
    if (system.EditorHasOwnThread()) application.ConnectPortsAtFirstTick(options);
    if (!controller.OpenEditor(window->Handle())) {
        system.ShowFault("The editor window could not be made.");
        return 1;
    }
    // Quit closes the window through this hook. The hook holds `window` by reference, so it is
    // cleared after Run and before the window is destroyed.
    application.OnQuit([&window] { window->Close(); });
    system.AcceptEndRequests(window.get());
    window->Show();
    application.PanelShown();
    system.ReportShown(*window);
    // Without an editor thread, the ports are connected here on the main thread, once the window
    // is shown.
    if (!system.EditorHasOwnThread()) application.ConnectPorts(options);
    WindowLoop loop(application, system);
    window->Run(loop);
    application.OnQuit(nullptr);
    // A fault left after the loop gives status 1, and the message tells the user the settings are
    // kept.
    const std::string fault = window->Fault();
    if (fault.empty()) return 0;
    system.ShowFault(fault + "; the settings are saved and the panel ends");
    return 1;
}

