#include "clap/ClapAutomationTable.h"

#include "core/ControllerTable.h"

#include <algorithm>
#include <cmath>

ClapAutomationTable::ClapAutomationTable(const std::vector<IParameter>& parameters, const BindingTable& bindings)
    : entries_(std::min<std::size_t>(parameters.size(), kMostParameters)) {
    parameterOfController_.fill(-1);
    channelIndex_ = FindParameterIndex(parameters, kMidiChannelName);
    for (const auto& [index, binding] : bindings) {
        if (index < 0 || index >= int(entries_.size()) || binding.ccNumber <= 0 || binding.ccNumber > 127) continue;
        Entry& entry = entries_[std::size_t(index)];
        IParameter parameter = parameters[std::size_t(index)];
        MidiCcBinding worker = binding;
        entry.controller = binding.ccNumber;
        entry.lowest = int(std::floor(std::min(parameter.min, parameter.defaultValue)));
        const int highest = int(std::floor(parameter.max));
        for (int value = entry.lowest; value <= highest; ++value) {
            parameter.value = value;
            worker.Update(kChangeForced, parameter);
            entry.controllerValues.push_back(std::uint8_t(worker.currentValue & 0x7F));
        }
        for (int controllerValue = 0; controllerValue < 128; ++controllerValue) {
            entry.values[std::size_t(controllerValue)] = binding.ParameterValueFor(controllerValue, parameter);
        }
        parameterOfController_[std::size_t(binding.ccNumber)] = index;
    }
}

int ClapAutomationTable::ControllerOf(int index) const {
    return index >= 0 && index < int(entries_.size()) ? entries_[std::size_t(index)].controller : 0;
}

int ClapAutomationTable::ParameterOfController(int controller) const {
    return controller >= 0 && controller < 128 ? parameterOfController_[std::size_t(controller)] : -1;
}

IMidiMessage ClapAutomationTable::MessageFor(int index, double value, int channel, std::int32_t offset) const {
    const Entry& entry = entries_[std::size_t(index)];
    const int position = std::clamp(int(value) - entry.lowest, 0, int(entry.controllerValues.size()) - 1);
    IMidiMessage message;
    message.offset = offset;
    message.status = std::uint8_t(0xB0 | ((channel - 1) & 0x0F));
    message.data1 = std::uint8_t(entry.controller);
    message.data2 = entry.controllerValues.empty() ? 0 : entry.controllerValues[std::size_t(position)];
    return message;
}

double ClapAutomationTable::ValueFor(int index, std::uint8_t controllerValue) const {
    return entries_[std::size_t(index)].values[controllerValue & 0x7F];
}
