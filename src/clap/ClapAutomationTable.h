#pragma once

#include "core/IMidiMessage.h"
#include "core/IParameter.h"
#include "core/MidiCcBinding.h"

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
    int ControllerOf(int index) const;
    // The parameter bound to a controller number, -1 when none.
    int ParameterOfController(int controller) const;
    // The control change for a whole value of a bound parameter, on channel 1..16.
    IMidiMessage MessageFor(int index, double value, int channel, std::int32_t offset) const;
    // The parameter's value for a controller value it received.
    double ValueFor(int index, std::uint8_t controllerValue) const;

private:
    struct Entry {
        int controller = 0;
        int lowest = 0;
        std::vector<std::uint8_t> controllerValues;  // by value - lowest
        std::array<double, 128> values{};            // by controller value
    };

    std::vector<Entry> entries_;
    std::array<int, 128> parameterOfController_{};
    int channelIndex_ = -1;
};
