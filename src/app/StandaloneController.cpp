#include "app/StandaloneController.h"

#include "controller/ControllerTable.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

namespace {
// A flood of messages cannot hold up the editor: the rest waits for the next tick.
constexpr int kLargestInputPerTick = 256;
}  // namespace

StandaloneController::StandaloneController(Output output, Input input)
    : MorvaneController(nullptr), output_(std::move(output)), input_(std::move(input)) {}

void StandaloneController::EditorTimerTick() {
    IMidiMessage message;
    for (int i = 0; i < kLargestInputPerTick && input_ && input_(message); ++i) {
        MidiReceived(message);
    }
    MorvaneController::EditorTimerTick();
}

bool StandaloneController::SendMidiMessage(const IMidiMessage& message) {
    return output_ && output_(message);
}

bool StandaloneController::OpenEditor(void* parent) {
    if (!Graphics().OpenWindow(parent)) return false;
    EditorOpened();
    Graphics().ApplyStoredScale();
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
