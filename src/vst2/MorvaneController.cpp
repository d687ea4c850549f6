#include "vst2/MorvaneController.h"

#include "editor/ControllerCommands.h"
#include "editor/EditorLayout.h"
#include "editor/IBasicMainMenu.h"
#include "graphics/IGraphics.h"
#include "graphics/IGuiResize.h"
#include "platform/FileSystem.h"
#include "platform/TimerResolution.h"

#include <cstring>

std::atomic<MorvaneController*> CurrentController{nullptr};

namespace {

constexpr int kEditorFrameRate = 120;
constexpr double kMinimumScale = 0.7;
constexpr double kMaximumScale = 2.5;

EffectConfig ControllerConfig() {
    EffectConfig config;
    config.effectName = MorvaneController::kPluginName;
    config.shortEffectName = MorvaneController::kShortPluginName;
    config.productText = "";
    config.vendorText = MorvaneController::kMakerName;
    config.uniqueId = ControllerCore::kUniqueId;
    config.version = ControllerCore::kVersion;
    config.channelIO = "1-1 2-2";
    config.isInstrument = false;
    config.doesMidi = true;
    config.stateAsChunks = false;
    return config;
}

}  // namespace

MorvaneController::MorvaneController(HostCallbackPointer host)
    : MorvaneController(host, nullptr) {}

MorvaneController::MorvaneController(HostCallbackPointer host,
                                     std::unique_ptr<IControl> belowPanel)
    : IEffectVST(ControllerConfig(), host) {
    CurrentController = this;
    const int stripHeight = belowPanel ? belowPanel->DesignBounds().Height() : 0;
    graphics_ = std::make_unique<IGraphics>(*this, kEditorWidth, kEditorHeight + stripHeight,
                                            kEditorFrameRate);
    graphics_->AttachBackground(IRgba{255, 255, 255, 255});
    auto resize = std::make_unique<IGuiResize>(*this, *graphics_,
                                               IGuiResize::SettingsPathFor(kMakerName, kPluginName));
    resize->SetScaleRange(kMinimumScale, kMaximumScale);
    resize->SetDraggingScales(true);
    graphics_->AdoptGuiResize(std::move(resize));
    BuildEditor(std::move(belowPanel));
}

// The editor is generated from the parameters: the menu button, one row per parameter, then
// AttachEditor adds the scaling handles and pushes every value into its controls.
void MorvaneController::BuildEditor(std::unique_ptr<IControl> belowPanel) {
    const ITextStyle labelStyle = MakeLabelStyle();
    graphics_->AttachControl(std::make_unique<IBasicMainMenu>(*this));
    BuildEditorLayout(*graphics_, *this, labelStyle);
    if (belowPanel) graphics_->AttachControl(std::move(belowPanel));
    AttachEditor(graphics_.get());
}

MorvaneController::~MorvaneController() {
    editor_ = nullptr;
    graphics_.reset();
    MorvaneController* self = this;
    CurrentController.compare_exchange_strong(self, nullptr);
}

void MorvaneController::ProcessBlock(double** inputs, double** outputs, int frames) {
    // Channel by channel gives the same samples as frame by frame, even when the host hands
    // over buffers that overlap, and lets the copy run at memory speed.
    const std::size_t bytes = sizeof(double) * std::size_t(frames);
    for (int channel = 0; channel < 2; ++channel) {
        if (outputs[channel] != inputs[channel]) {
            std::memmove(outputs[channel], inputs[channel], bytes);
        }
    }
}

void MorvaneController::RunMenuCommand(int command) {
    ControllerCommands(*this, *graphics_).Run(command);
}

void MorvaneController::TransmitControllerState(bool resetToDefaults) {
    // Each pause must really last about 1 ms, also where the system's timer ticks coarser.
    const platform::FineTimerResolution fineTimer;
    Transmission transmission;
    {
        LockGuard guard(lock_);
        transmission = core_.PrepareTransmission(resetToDefaults);
    }
    for (const IMidiMessage& message : transmission.messages) {
        {
            LockGuard guard(lock_);
            SendMidiMessage(message);
        }
        platform::SleepMilliseconds(Transmission::kGapMilliseconds);
    }
}

// The rows take the new values as after a restored state: handles and value texts agree,
// and the next press on a handle passes the value it shows. Nothing is sent for this.
void MorvaneController::ShowValuesInEditor() {
    LockGuard guard(lock_);
    RefreshEditorControls();
}
