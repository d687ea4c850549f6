/*
 * Holds the controller's parameter state apart from any plugin format, reaching the outside only
 * through ControllerOutlet: setting changes become control-change messages sent to it, and editor
 * moves are reported to the host through it. Incoming control changes on the panel's channel are
 * followed into settings and posted to the editor through postedValues_. The same table is saved
 * as a state chunk of counts, layout values and parameter values, and is exchanged with program
 * files. PrepareTransmission collects every bound setting's message instead of sending them.
 */
#include "core/ControllerCore.h"

#include "core/ControllerTable.h"
#include "core/ProgramFile.h"

#include <algorithm>
#include <cmath>

ControllerCore::ControllerCore(ControllerOutlet& outlet) : outlet_(outlet) {
    DefineControllerParameters(parameters_, bindings_);
    // Controller 0 and numbers from 128 up stay -1, so Follow ignores them.
    parameterOfController_.fill(-1);
    for (const auto& [index, binding] : bindings_) {
        if (binding.ccNumber > 0 && binding.ccNumber < int(parameterOfController_.size())) {
            parameterOfController_[std::size_t(binding.ccNumber)] = index;
        }
    }
}

int ControllerCore::Channel() const {
    const IParameter* channel = MidiChannelParameter(parameters_);
    return channel ? TruncateToInt(channel->value) : 1;
}

int ControllerCore::DecimalVersion() {
    // For example, a kVersion of 0x00010203 gives 1 * 10000 + 2 * 100 + 3 = 10203.
    return (kVersion >> 16 & 0xFFFF) * 10000 + (kVersion >> 8 & 0xFF) * 100 + (kVersion & 0xFF);
}

void ControllerCore::ParameterChanged(int index, ParamChangeSource source) {
    auto binding = bindings_.find(index);
    if (binding == bindings_.end() || !IsValidParameter(index)) return;
    if (!binding->second.Update(source, Parameter(index))) return;
    outlet_.SendMidiMessage(binding->second.Message(Channel()));
}

double ControllerCore::SetParameterFromEditor(int index, double normalized) {
    if (!IsValidParameter(index)) return 0.0;
    // The editor is posted the value that ApplyNormalized made of the position, while the host is
    // given the position as it came.
    Parameter(index).ApplyNormalized(normalized);
    const double value = Parameter(index).value;
    postedValues_.PostShownValue(index, value);
    outlet_.ReportParameterToHost(index, normalized);
    ParameterChanged(index, kChangeFromEditor);
    return value;
}

void ControllerCore::TakeRememberedValue(const std::string& name, double value) {
    const int index = FindParameterIndex(parameters_, name.c_str());
    if (!IsValidParameter(index) || !std::isfinite(value)) return;
    IParameter& parameter = Parameter(index);
    if (parameter.kind == kKindNone) return;
    // Kinds other than real take whole values, so 2.6 comes back as 3.
    if (parameter.kind != kKindReal) value = std::round(value);
    // A default outside the range (0 for a row that runs from 1) is a value the row holds
    // until it is first moved, so it comes back as it was.
    parameter.value =
        value == parameter.defaultValue ? value : std::clamp(value, parameter.min, parameter.max);
    ParameterChanged(index, kChangeFromRestore);
}

bool ControllerCore::IsControlChange(const IMidiMessage& message) {
    constexpr std::uint8_t kControlChange = 0xB0;
    return (message.status & 0xF0) == kControlChange && message.data1 < 128;
}

void ControllerCore::Follow(const IMidiMessage& message) {
    if ((message.status & 0x0F) + 1 != Channel()) return;
    const int index = parameterOfController_[message.data1];
    if (!IsValidParameter(index)) return;
    MidiCcBinding& binding = bindings_.at(index);
    IParameter& parameter = Parameter(index);
    parameter.value = binding.ParameterValueFor(message.data2, parameter);
    binding.Update(kChangeFromHost, parameter);
    PostValueToEditor(index);
}

void ControllerCore::KeepControlChange(const IMidiMessage& controlChange) {
    waitingControlChanges_.Keep(controlChange);
}

void ControllerCore::FollowWaitingControlChanges() {
    waitingControlChanges_.TakeAll([this](const IMidiMessage& waiting) { Follow(waiting); });
}

void ControllerCore::RefreshEditorControls() {
    for (int i = 0; i < ParameterCount(); ++i) PostValueToEditor(i);
}

void ControllerCore::PostValueToEditor(int index) {
    PostValueToEditor(index, Parameter(index).NormalizedOf(Parameter(index).value));
}

void ControllerCore::PostValueToEditor(int index, double position) {
    postedValues_.Post(index, position, Parameter(index).value);
}

bool ControllerCore::SerializeParams(StateChunk& chunk) const {
    // Three counts lead the chunk so that UnserializeParams can read a chunk saved with fewer or
    // more parameters or layout values than this table has.
    chunk.PutInt32(publicParameterCount_);
    chunk.PutInt32(furtherSavedParameterCount_);
    chunk.PutInt32(GuiLayoutValues::kCount);
    for (double value : layoutValues_.values) chunk.PutDouble(value);
    const int saved = std::min(publicParameterCount_ + furtherSavedParameterCount_,
                               ParameterCount());
    for (int i = 0; i < saved; ++i) {
        chunk.PutDouble(Parameter(i).value);
        // A size of 0 after a put is taken as the chunk having failed to grow.
        if (chunk.Size() == 0) return false;
    }
    return true;
}

int ControllerCore::UnserializeParams(const StateChunk& chunk, int position) {
    std::int32_t publicCount = 0;
    std::int32_t furtherCount = 0;
    std::int32_t layoutCount = 0;
    position = chunk.GetInt32(position, publicCount);
    position = chunk.GetInt32(position, furtherCount);
    position = chunk.GetInt32(position, layoutCount);
    // A failed read gives a negative position, which ends this loop and every later read; values
    // read before it stay applied.
    for (int k = 0; k < layoutCount && k < GuiLayoutValues::kCount && position >= 0; ++k) {
        double value = 0.0;
        position = chunk.GetDouble(position, value);
        layoutValues_.values[std::size_t(k)] = GuiLayoutValues::Clamp(value);
    }
    auto readValues = [&](int first, int count) {
        for (int i = first; i < first + count && i < ParameterCount() && position >= 0; ++i) {
            double value = 0.0;
            position = chunk.GetDouble(position, value);
            IParameter& parameter = Parameter(i);
            // Unlike TakeRememberedValue, a restored value is clamped into min..max even when it
            // equals an out-of-range default.
            parameter.value = std::clamp(value, parameter.min, parameter.max);
        }
    };
    readValues(0, std::min(publicCount, publicParameterCount_));
    readValues(publicParameterCount_, std::min(furtherCount, furtherSavedParameterCount_));
    // Every parameter is announced as restored after reading, including those the chunk did not
    // hold, which keep their current values.
    for (int i = 0; i < ParameterCount(); ++i) ParameterChanged(i, kChangeFromRestore);
    // The returned position lets a caller read what follows; it is negative once a read failed.
    return position;
}

std::vector<std::uint8_t> ControllerCore::EncodeProgramFile() const {
    return program_file::Encode(parameters_, kUniqueId, DecimalVersion(),
                                ProgramName(currentProgram_));
}

bool ControllerCore::DecodeProgramFile(const std::vector<std::uint8_t>& file,
                                       std::string* reason) {
    char programName[program_file::kProgramNameSize + 1];
    if (!program_file::Decode(file, kUniqueId, parameters_, programName)) {
        // reason is optional; a null pointer gets no text.
        if (reason) *reason = std::string("It is not a program file of ") + kPluginName;
        return false;
    }
    ModifyCurrentPreset(programName);
    SelectProgram(currentProgram_);
    return true;
}

Transmission ControllerCore::PrepareTransmission(bool resetToDefaults) {
    Transmission transmission;
    for (const auto& [index, binding] : bindings_) {
        if (!IsValidParameter(index)) continue;
        IParameter& parameter = Parameter(index);
        // With resetToDefaults, each bound setting takes DefaultInRange before its forced update;
        // nothing is sent here, and the caller sends transmission.messages.
        if (resetToDefaults) parameter.value = parameter.DefaultInRange();
        MidiCcBinding& bound = bindings_.at(index);
        // Only settings for which the forced Update returns true add a message, in the table's
        // order.
        if (bound.Update(kChangeForced, parameter)) {
            transmission.messages.push_back(bound.Message(Channel()));
        }
    }
    return transmission;
}

// No program names or selection are kept; these hooks do nothing, so the rename and select calls
// in DecodeProgramFile have no effect here.
const char* ControllerCore::ProgramName(int /*program*/) const { return ""; }

void ControllerCore::SelectProgram(int /*program*/) {}

void ControllerCore::RenameCurrentProgram(const char* /*name*/) {}

void ControllerCore::ModifyCurrentPreset(const char* /*name*/) {}
