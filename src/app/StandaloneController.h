#pragma once

#include "vst2/MorvaneController.h"

#include <functional>
#include <memory>

// The controller as the application runs it: no host, so the control changes it makes go
// straight to the application's MIDI output instead of to a host callback.
class StandaloneController final : public MorvaneController {
public:
    using Output = std::function<bool(const IMidiMessage&)>;

    // `belowPanel`: the strip under the panel in the application's window, if any.
    explicit StandaloneController(Output output, std::unique_ptr<IControl> belowPanel = nullptr);

    // Thread that sends, with the lock held: true when the output took the message.
    bool SendMidiMessage(const IMidiMessage& message) override;
    // Editor thread, at every redraw tick: the application's own work runs before the
    // followed values reach the rows and the rows are repainted.
    void EditorTimerTick() override;
    void OnEditorTick(std::function<void()> work) { tickWork_ = std::move(work); }
    // The channel the panel sends and follows on, 1..16.
    int Channel();

    // The application's main thread, without the lock. Opens the editor in `parent` (the
    // application's window) at its stored scale; false when the window could not be made.
    bool OpenEditor(void* parent);
    void CloseEditor();

    // Editor thread. The settings take these values without sending anything, as a restored
    // state does; names that match no setting are skipped.
    template <typename NamedValues>
    void TakeRememberedValues(const NamedValues& values);

private:
    void TakeRememberedValue(const std::string& name, double value);

    Output output_;
    std::function<void()> tickWork_;
};

template <typename NamedValues>
void StandaloneController::TakeRememberedValues(const NamedValues& values) {
    LockGuard guard(lock_);
    for (const auto& [name, value] : values) TakeRememberedValue(name, value);
    RefreshEditorControls();
}
