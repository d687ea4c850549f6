#pragma once

#include "controller/MidiCcBinding.h"
#include "host/IEffectVST.h"

#include <atomic>
#include <memory>

class IGraphics;

// The plugin: a remote panel for the instrument's MIDI interface. It passes audio through
// and turns every change of a setting into a control-change message on the selected channel.
class MorvaneController : public IEffectVST {
public:
    static constexpr const char* kMakerName = "Brackenmoor";
    static constexpr const char* kPluginName = "Brackenmoor's Morvane Controller v1.0.0";
    // The effect name for hosts, which take at most 31 characters (the maker is answered
    // apart, by effGetVendorString).
    static constexpr const char* kShortPluginName = "Morvane Controller v1.0.0";

    explicit MorvaneController(HostCallbackPointer host);
    ~MorvaneController() override;

    // Any thread. Sends the binding's message when the change calls for it.
    void ParameterChanged(int index, ParamChangeSource source) override;
    // Audio thread. Two channels straight through.
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    bool PassesAudioThrough() const override { return true; }

    // Editor thread. Sends every bound setting, 1 ms apart, optionally reset to defaults.
    void TransmitControllerState(bool resetToDefaults);

    const BindingTable& Bindings() const { return bindings_; }
    IGraphics& Graphics() { return *graphics_; }

private:
    void BuildEditor();

    BindingTable bindings_;
    std::unique_ptr<IGraphics> graphics_;
};

// The instance constructed most recently, or null once it is gone.
extern std::atomic<MorvaneController*> CurrentController;
