#pragma once

#include "editor/IEffectBase.h"

#include <functional>
#include <memory>

// The application's adapter: the controller core and its editor with no host, so the control
// changes it makes go straight to the application's MIDI output.
class StandaloneController final : public IEffectBase {
public:
    using Output = std::function<bool(const IMidiMessage&)>;

    // `belowPanel`: the strip under the panel in the application's window, if any.
    explicit StandaloneController(Output output, std::unique_ptr<IControl> belowPanel = nullptr);
    ~StandaloneController() override;

    // Thread that sends, with the lock held: true when the output took the message.
    bool SendMidiMessage(const IMidiMessage& message) override;
    // No host hears of changes or sizes.
    void ReportParameterToHost(int /*index*/, double /*normalized*/) override {}
    void NotifyHostOfProgramChange() override {}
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

protected:
    void EditorSizeChanged(int /*width*/, int /*height*/) override {}

private:
    Output output_;
    std::function<void()> tickWork_;
};

template <typename NamedValues>
void StandaloneController::TakeRememberedValues(const NamedValues& values) {
    LockGuard guard(lock_);
    for (const auto& [name, value] : values) core_.TakeRememberedValue(name, value);
    RefreshEditorControls();
}
