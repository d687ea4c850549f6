/*
 * Works out the automation tables once, at construction. Each bound parameter within the table
 * gets three things: its controller number, the 7-bit controller value of every whole value from
 * the lower of its minimum and default up to its maximum, and the parameter value for each of the
 * 128 controller values. Each controller number also maps back to its parameter.
 */
#include "clap/ClapAutomationTable.h"

#include "core/ControllerTable.h"

#include <algorithm>
#include <cmath>

ClapAutomationTable::ClapAutomationTable(const std::vector<IParameter>& parameters, const BindingTable& bindings)
    : receivedValues_(std::min<std::size_t>(parameters.size(), kMostParameters)) {
    parameterOfController_.fill(-1);
    channelIndex_ = FindParameterIndex(parameters, kMidiChannelName);
    for (const auto& [index, binding] : bindings) {
        // Indexes beyond both the parameter list and kMostParameters, and controller numbers
        // outside 1..127, are skipped, so those parameters keep controller 0 and send nothing.
        if (index < 0 || index >= int(receivedValues_.size()) || binding.ccNumber <= 0 || binding.ccNumber > 127) continue;
        Entry& entry = entries_[std::size_t(index)];
        IParameter parameter = parameters[std::size_t(index)];
        // Update runs on a copy because the table's binding is const; each forced value leaves its
        // controller value in currentValue.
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
            receivedValues_[std::size_t(index)][std::size_t(controllerValue)] =
                binding.ParameterValueFor(controllerValue, parameter);
        }
        // When two parameters share a controller number, the later index wins here.
        parameterOfController_[std::size_t(binding.ccNumber)] = index;
    }
}
