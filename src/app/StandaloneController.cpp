#include "app/StandaloneController.h"

#include "core/ControllerTable.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

StandaloneController::StandaloneController(Output output, std::unique_ptr<IControl> belowPanel)
    : MorvaneController(nullptr, std::move(belowPanel)), output_(std::move(output)) {}

int StandaloneController::Channel() {
    LockGuard guard(lock_);
    const IParameter* channel = MidiChannelParameter(parameters_);
    return channel ? TruncateToInt(channel->value) : 1;
}

void StandaloneController::EditorTimerTick() {
    if (tickWork_) tickWork_();
    MorvaneController::EditorTimerTick();
}

bool StandaloneController::SendMidiMessage(const IMidiMessage& message) {
    return output_ && output_(message);
}

bool StandaloneController::OpenEditor(void* parent) {
    if (!Graphics().OpenWindow(parent)) return false;
    EditorOpened();
    return true;
}

void StandaloneController::CloseEditor() {
    EditorClosing();
    Graphics().CloseWindow();
}

void StandaloneController::TakeRememberedValue(const std::string& name, double value) {
    const int index = FindParameterIndex(parameters_, name.c_str());
    if (!IsValidParameter(index) || !std::isfinite(value)) return;
    IParameter& parameter = Parameter(index);
    if (parameter.kind == kKindNone) return;
    if (parameter.kind != kKindReal) value = std::round(value);
    // A default outside the range (0 for a row that runs from 1) is a value the row holds
    // until it is first moved, so it comes back as it was.
    parameter.value =
        value == parameter.defaultValue ? value : std::clamp(value, parameter.min, parameter.max);
    ParameterChanged(index, kChangeFromRestore);
}
