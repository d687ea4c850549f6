#pragma once

#include "core/MidiCcBinding.h"
#include "core/WaitingControlChanges.h"
#include "vst2/IEffectVST.h"

#include <array>
#include <atomic>
#include <memory>

class IControl;
class IGraphics;
class StandaloneCommands;

// The plugin: a remote panel for the instrument's MIDI interface. It passes audio through
// and turns every change of a setting into a control-change message on the selected channel.
class MorvaneController : public IEffectVST {
public:
    static constexpr const char* kMakerName = "Brackenmoor";
    static constexpr const char* kPluginName = "Brackenmoor's Morvane Controller v1.0.0";
    // The effect name for hosts, which take at most 31 characters (the maker is answered
    // apart, by effGetVendorString).
    static constexpr const char* kShortPluginName = "Morvane Controller v1.0.0";
    // The panel's design size.
    static constexpr int kEditorWidth = 400;
    static constexpr int kEditorHeight = 362;

    explicit MorvaneController(HostCallbackPointer host);
    ~MorvaneController() override;

    // Any thread but the audio thread; takes the lock. Sends the binding's message when the
    // change calls for it.
    void ParameterChanged(int index, ParamChangeSource source) override;
    // The thread that reads a MIDI input port (waits for the lock), or the audio thread
    // (never waits: a control change it cannot follow now is followed at the next processing
    // call). A control change from the instrument on the panel's channel moves the setting
    // of its controller; the binding takes the value as sent, so nothing goes back.
    void MidiReceived(const IMidiMessage& message) override;
    void MidiReceivedWithoutWaiting(const IMidiMessage& message) override;
    void CatchUpWithReceivedMidi() override;
    // Audio thread. Two channels straight through.
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    bool PassesAudioThrough() const override { return true; }

    // Editor thread: runs the command through ControllerCommands on this editor.
    void RunMenuCommand(int command) override;

    // Editor thread. Sends every bound setting, 1 ms apart, optionally reset to defaults. The
    // lock is taken for each setting alone, never across a pause.
    void TransmitControllerState(bool resetToDefaults);

    // Editor thread. The application's own commands; none in the plugin.
    void SetStandaloneCommands(StandaloneCommands* commands) { standalone_ = commands; }
    StandaloneCommands* Standalone() const { return standalone_; }

    const BindingTable& Bindings() const { return bindings_; }
    IGraphics& Graphics() { return *graphics_; }

protected:
    // The application's controller: `belowPanel` fills a strip of its own height under the
    // panel, which keeps its design size.
    MorvaneController(HostCallbackPointer host, std::unique_ptr<IControl> belowPanel);

private:
    void BuildEditor(std::unique_ptr<IControl> belowPanel);
    // With the lock held.
    void Follow(const IMidiMessage& controlChange);

    BindingTable bindings_;
    // Controller number to the bound parameter's index, -1 where none is bound.
    std::array<int, 128> parameterOfController_;
    WaitingControlChanges waitingControlChanges_;  // the audio thread's
    std::unique_ptr<IGraphics> graphics_;
    StandaloneCommands* standalone_ = nullptr;
};

// The instance constructed most recently, or null once it is gone.
extern std::atomic<MorvaneController*> CurrentController;
