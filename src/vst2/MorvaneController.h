#pragma once

#include "core/ControllerCore.h"
#include "vst2/IEffectVST.h"

#include <atomic>
#include <memory>

class IControl;
class IGraphics;
class StandaloneCommands;

// One instance of the plugin: a remote panel for the instrument's MIDI interface. It owns the
// controller core (through IEffectBase) and the editor, passes audio through and sends the
// core's control changes to the host.
class MorvaneController : public IEffectVST {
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

    // Editor thread: runs the command through ControllerCommands on this editor.
    void RunMenuCommand(int command) override;
    // Editor thread. Sends the core's transmission, one message at a time with the lock
    // held, and the pauses between them without it.
    void TransmitControllerState(bool resetToDefaults) override;
    // Editor thread; takes the lock.
    void ShowValuesInEditor() override;

    // Editor thread. The application's own commands; none in the plugin.
    void SetStandaloneCommands(StandaloneCommands* commands) { standalone_ = commands; }
    StandaloneCommands* Standalone() const override { return standalone_; }

    const BindingTable& Bindings() const { return core_.Bindings(); }
    IGraphics& Graphics() { return *graphics_; }

protected:
    // The application's controller: `belowPanel` fills a strip of its own height under the
    // panel, which keeps its design size.
    MorvaneController(HostCallbackPointer host, std::unique_ptr<IControl> belowPanel);

private:
    void BuildEditor(std::unique_ptr<IControl> belowPanel);

    std::unique_ptr<IGraphics> graphics_;
    StandaloneCommands* standalone_ = nullptr;
};

// The instance constructed most recently, or null once it is gone.
extern std::atomic<MorvaneController*> CurrentController;
