#pragma once

#include "core/ControllerCore.h"
#include "vst2/IEffectVST.h"

#include <atomic>

// One instance of the plugin in a VST 2.4 host: a remote panel for the instrument's MIDI
// interface. It owns the controller core and the editor (through IEffectBase), passes audio
// through and sends the core's control changes to the host.
class MorvaneController final : public IEffectVST {
public:
    static constexpr const char* kMakerName = ControllerCore::kMakerName;
    static constexpr const char* kPluginName = ControllerCore::kPluginName;
    static constexpr const char* kShortPluginName = ControllerCore::kShortPluginName;
    static constexpr int kEditorWidth = ControllerCore::kEditorWidth;
    static constexpr int kEditorHeight = ControllerCore::kEditorHeight;

    explicit MorvaneController(HostCallbackPointer host);
    ~MorvaneController() override;

    // Audio thread. Two channels straight through.
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    bool PassesAudioThrough() const override { return true; }
};

// The instance constructed most recently, or null once it is gone.
extern std::atomic<MorvaneController*> CurrentController;
