#pragma once

#include "controller/MorvaneController.h"

#include <functional>

// The controller as the application runs it: no host, so the control changes it makes go
// straight to the application's MIDI output instead of to a host callback.
class StandaloneController final : public MorvaneController {
public:
    using Output = std::function<bool(const IMidiMessage&)>;
    // Editor thread: the next message from the instrument; false when none waits.
    using Input = std::function<bool(IMidiMessage&)>;

    StandaloneController(Output output, Input input);

    // Thread that sends, with the lock held: true when the output took the message.
    bool SendMidiMessage(const IMidiMessage& message) override;
    // Editor thread, at every redraw tick: what the instrument sent moves the rows first.
    void EditorTimerTick() override;

    // Editor thread. Opens the editor in `parent` (the application's window) at its stored
    // scale; false when the window could not be made.
    bool OpenEditor(void* parent);
    void CloseEditor();

    // Editor thread. The settings take these values without sending anything, as a restored
    // state does; names that match no setting are skipped.
    template <typename NamedValues>
    void TakeRememberedValues(const NamedValues& values);

private:
    void TakeRememberedValue(const std::string& name, double value);

    Output output_;
    Input input_;
};

template <typename NamedValues>
void StandaloneController::TakeRememberedValues(const NamedValues& values) {
    LockGuard guard(lock_);
    for (const auto& [name, value] : values) TakeRememberedValue(name, value);
    RefreshEditorControls();
}
