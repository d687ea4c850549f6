#include "controller/MorvaneController.h"

#include "controller/ControllerTable.h"
#include "platform/FileSystem.h"

#include <cstring>

std::atomic<MorvaneController*> CurrentController{nullptr};

namespace {

constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 362;

EffectConfig ControllerConfig() {
    EffectConfig config;
    config.effectName = "Brackenmoor's Morvane Controller v1.0.0";
    config.productText = "";
    config.vendorText = "Brackenmoor";
    config.uniqueId = 0x49706566;  // 'Ipef'
    config.version = 0x00010000;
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
    DefineControllerParameters(parameters_, bindings_);
    SetEditorAvailable(kEditorWidth, kEditorHeight);
}

MorvaneController::~MorvaneController() {
    MorvaneController* self = this;
    CurrentController.compare_exchange_strong(self, nullptr);
}

void MorvaneController::ParameterChanged(int index, ParamChangeSource source) {
    LockGuard guard(lock_);
    auto binding = bindings_.find(index);
    if (binding == bindings_.end() || !IsValidParameter(index)) return;
    if (!binding->second.Update(source, Parameter(index))) return;
    const IParameter* channel = MidiChannelParameter(parameters_);
    HandleMidiMessage(binding->second.Message(channel ? TruncateToInt(channel->value) : 1));
}

void MorvaneController::ProcessBlock(double** inputs, double** outputs, int frames) {
    for (int n = 0; n < frames; ++n) {
        outputs[0][n] = inputs[0][n];
        outputs[1][n] = inputs[1][n];
    }
}

void MorvaneController::TransmitControllerState(bool resetToDefaults) {
    for (const auto& [index, binding] : bindings_) {
        if (resetToDefaults) {
            LockGuard guard(lock_);
            Parameter(index).value = Parameter(index).DefaultInRange();
        }
        ParameterChanged(index, kChangeForced);
        platform::SleepMilliseconds(1);
    }
}
