#pragma once

#include "core/IMidiMessage.h"
#include "core/IParameter.h"
#include "core/MidiCcBinding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// What the audio thread needs to turn a host's value into the instrument's control change and
// back, worked out once from the parameter table and its bindings, so that it reads no value
// the instance lock guards and allocates nothing: per parameter its controller number and the
// controller value of every whole value in its range, and per controller value the
// parameter's value (as following the instrument gives it).
class ClapAutomationTable {
public:
    static constexpr int kMostParameters = 32;

    ClapAutomationTable(const std::vector<IParameter>& parameters, const BindingTable& bindings);

    // The index of "MIDI Channel", -1 when there is none.
    int ChannelIndex() const { return channelIndex_; }
    // The bound controller of a parameter, 0 when it sends nothing.
    int ControllerOf(int index) const {
        return index >= 0 && index < kMostParameters ? entries_[std::size_t(index)].controller : 0;
    }
    // The parameter bound to a controller number, -1 when none.
    int ParameterOfController(int controller) const {
        return controller >= 0 && controller < 128 ? parameterOfController_[std::size_t(controller)] : -1;
    }
    // The control change for a whole value of a bound parameter, on channel 1..16.
    IMidiMessage MessageFor(int index, double value, int channel, std::int32_t offset) const {
        const Entry& entry = entries_[std::size_t(index)];
        const int position = std::clamp(int(value) - entry.lowest, 0, int(entry.controllerValues.size()) - 1);
        IMidiMessage message;
        message.offset = offset;
        message.status = std::uint8_t(0xB0 | ((channel - 1) & 0x0F));
        message.data1 = std::uint8_t(entry.controller);
        message.data2 = entry.controllerValues.empty() ? 0 : entry.controllerValues[std::size_t(position)];
        return message;
    }
    // The parameter's value for a controller value it received.
    double ValueFor(int index, std::uint8_t controllerValue) const {
        return receivedValues_[std::size_t(index)][controllerValue & 0x7F];
    }

private:
    // What an automation event reads, small so that the entries share few cache lines.
    struct Entry {
        int controller = 0;
        int lowest = 0;
        std::vector<std::uint8_t> controllerValues;  // by value - lowest
    };

    std::array<Entry, kMostParameters> entries_{};  // parameters past the table's end send nothing
    std::vector<std::array<double, 128>> receivedValues_;  // by parameter, then controller value
    std::array<int, 128> parameterOfController_{};
    int channelIndex_ = -1;
};
