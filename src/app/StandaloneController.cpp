#include "app/StandaloneController.h"

#include "controller/ControllerTable.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

StandaloneController::StandaloneController(Output output)
    : MorvaneController(nullptr), output_(std::move(output)) {}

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
    parameter.value = std::clamp(value, parameter.min, parameter.max);
    ParameterChanged(index, kChangeFromRestore);
}
