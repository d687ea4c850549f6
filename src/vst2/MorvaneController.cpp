#include "vst2/MorvaneController.h"

#include "graphics/IControl.h"

#include <cstring>

std::atomic<MorvaneController*> CurrentController{nullptr};

namespace {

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
    : IEffectVST(ControllerConfig(), host) {
    CurrentController = this;
    BuildEditor(nullptr);
}

MorvaneController::~MorvaneController() {
    DestroyEditor();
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
