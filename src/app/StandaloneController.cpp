/*
 * Joins the controller core to a plain send function and to the application's window, and runs the
 * application's tick work ahead of each editor tick.
 */
#include "app/StandaloneController.h"

#include "graphics/IGraphics.h"

StandaloneController::StandaloneController(Output output, std::unique_ptr<IControl> belowPanel)
    : output_(std::move(output)) {
    BuildEditor(std::move(belowPanel));
}

StandaloneController::~StandaloneController() { DestroyEditor(); }

int StandaloneController::Channel() {
    LockGuard guard(lock_);
    return core_.Channel();
}

// The application's work runs before the base tick, so values it delivers are used in the same
// tick.
void StandaloneController::EditorTimerTick() {
    if (tickWork_) tickWork_();
    IEffectBase::EditorTimerTick();
}

bool StandaloneController::SendMidiMessage(const IMidiMessage& message) {
    // An empty output function counts as a refusal.
    return output_ && output_(message);
}

// EditorOpened runs only once the window is open, and EditorClosing runs before the window closes.
bool StandaloneController::OpenEditor(void* parent) {
    if (!Graphics().OpenWindow(parent)) return false;
    EditorOpened();
    return true;
}

void StandaloneController::CloseEditor() {
    EditorClosing();
    Graphics().CloseWindow();
}
