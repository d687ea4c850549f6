/*
 * Runs the panel as a VST2 effect. The constructor builds the parameter table and its
 * control-change bindings, inverts them into a controller-number lookup, and builds the scalable
 * editor. Setting changes go through ParameterChanged, which sends the binding's message on the
 * panel's channel. Incoming control changes go through Follow, which moves the bound setting and
 * posts it to the editor. Both run under lock_; the audio thread only tries the lock and parks
 * what it cannot follow in waitingControlChanges_.
 */
#include "controller/MorvaneController.h"

#include "controller/ControllerCommands.h"
#include "core/ControllerTable.h"
#include "editor/EditorLayout.h"
#include "editor/IBasicMainMenu.h"
#include "graphics/IGraphics.h"
#include "graphics/IGuiResize.h"
#include "platform/FileSystem.h"
#include "platform/TimerResolution.h"

#include <cstring>

// Set by each constructor; a destructor clears it only while it still points at that instance, so
// an older instance going away leaves a newer one registered.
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
    : MorvaneController(host, nullptr) {}

MorvaneController::MorvaneController(HostCallbackPointer host,
                                     std::unique_ptr<IControl> belowPanel)
    : IEffectVST(ControllerConfig(), host) {
    CurrentController = this;
    // Without a strip the window is the design size, 400 by 362; a strip 40 high makes it 400 by
    // 402.
    const int stripHeight = belowPanel ? belowPanel->DesignBounds().Height() : 0;
    graphics_ = std::make_unique<IGraphics>(*this, kEditorWidth, kEditorHeight + stripHeight,
                                            kEditorFrameRate);
    graphics_->AttachBackground(IRgba{255, 255, 255, 255});
    auto resize = std::make_unique<IGuiResize>(*this, *graphics_,
                                               IGuiResize::SettingsPathFor(kMakerName, kPluginName));
    resize->SetScaleRange(kMinimumScale, kMaximumScale);
    resize->SetDraggingScales(true);
    graphics_->AdoptGuiResize(std::move(resize));
    DefineControllerParameters(parameters_, bindings_);
    parameterOfController_.fill(-1);
    // Controller numbers outside 1..127 are not mapped, and where two bindings share a number the
    // one met later in the table wins.
    for (const auto& [index, binding] : bindings_) {
        if (binding.ccNumber > 0 && binding.ccNumber < int(parameterOfController_.size())) {
            parameterOfController_[std::size_t(binding.ccNumber)] = index;
        }
    }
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

void MorvaneController::ParameterChanged(int index, ParamChangeSource source) {
    LockGuard guard(lock_);
    auto binding = bindings_.find(index);
    if (binding == bindings_.end() || !IsValidParameter(index)) return;
    // Update decides from the source whether the change calls for a message; when it does not,
    // nothing is sent.
    if (!binding->second.Update(source, Parameter(index))) return;
    const IParameter* channel = MidiChannelParameter(parameters_);
    // Without a channel parameter the message goes out on channel 1.
    HandleMidiMessage(binding->second.Message(channel ? TruncateToInt(channel->value) : 1));
}

namespace {
bool IsControlChange(const IMidiMessage& message) {
    constexpr std::uint8_t kControlChange = 0xB0;
    // Status 0xB3 is a control change on channel 4; a data1 above 127 could not index the
    // 128-entry lookup in Follow.
    return (message.status & 0xF0) == kControlChange && message.data1 < 128;
}
}  // namespace

void MorvaneController::MidiReceived(const IMidiMessage& message) {
    if (!IsControlChange(message)) return;
    LockGuard guard(lock_);
    Follow(message);
}

void MorvaneController::MidiReceivedWithoutWaiting(const IMidiMessage& message) {
    if (!IsControlChange(message)) return;
    // If the lock is busy, the message is kept for CatchUpWithReceivedMidi or the next call that
    // gets the lock.
    if (!lock_.TryEnter()) {
        waitingControlChanges_.Keep(message);
        return;
    }
    // Kept messages are followed before the new one, so the newest value for a controller is the
    // one the setting ends with.
    waitingControlChanges_.TakeAll([this](const IMidiMessage& waiting) { Follow(waiting); });
    Follow(message);
    lock_.Leave();
}

void MorvaneController::CatchUpWithReceivedMidi() {
    if (waitingControlChanges_.Empty() || !lock_.TryEnter()) return;
    waitingControlChanges_.TakeAll([this](const IMidiMessage& waiting) { Follow(waiting); });
    lock_.Leave();
}

void MorvaneController::Follow(const IMidiMessage& message) {
    const IParameter* channel = MidiChannelParameter(parameters_);
    const int panelChannel = channel ? TruncateToInt(channel->value) : 1;
    // The status's channel bits 0..15 are compared as 1..16: with the panel on channel 1, only
    // status 0xB0 is followed.
    if ((message.status & 0x0F) + 1 != panelChannel) return;
    const int index = parameterOfController_[message.data1];
    if (!IsValidParameter(index)) return;
    MidiCcBinding& binding = bindings_.at(index);
    IParameter& parameter = Parameter(index);
    parameter.value = binding.ParameterValueFor(message.data2, parameter);
    binding.Update(kChangeFromHost, parameter);
    PostValueToEditor(index);
}

void MorvaneController::ProcessBlock(double** inputs, double** outputs, int frames) {
    // Channel by channel gives the same samples as frame by frame, even when the host hands
    // over buffers that overlap, and lets the copy run at memory speed.
    const std::size_t bytes = sizeof(double) * std::size_t(frames);
    // A channel whose output buffer is its input buffer already holds the samples and is skipped.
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
    for (const auto& [index, binding] : bindings_) {
        if (resetToDefaults) {
            LockGuard guard(lock_);
            Parameter(index).value = Parameter(index).DefaultInRange();
        }
        ParameterChanged(index, kChangeForced);
        platform::SleepMilliseconds(1);
    }
}
