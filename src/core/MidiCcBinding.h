#pragma once

#include "core/IMidiMessage.h"
#include "core/IParameter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

// Looks texts up without building a std::string, so sending allocates nothing.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// Value text of an enumerated parameter to the controller value sent for it.
using ValueMap = std::unordered_map<std::string, double, TextHash, std::equal_to<>>;

// Binds one parameter to its MIDI controller number and computes the controller value
// that a change of the parameter sends to the instrument.
class MidiCcBinding {
public:
    MidiCcBinding(std::int32_t ccNumber, std::int32_t paramIndex);

    // Recomputes the controller value from the parameter; true when a message is due.
    bool Update(ParamChangeSource source, const IParameter& parameter);
    // The control change for the current value; channel is 1..16.
    IMidiMessage Message(std::int32_t channel) const;
    // The parameter value a received controller value stands for: through the value map to
    // the entry with the nearest controller value (the lower one on a tie), or the number
    // itself within the parameter's range.
    double ParameterValueFor(int controllerValue, const IParameter& parameter) const;

    std::int32_t ccNumber;
    std::int32_t paramIndex;
    std::int32_t currentValue = 0;
    std::int32_t previousValue = 0;
    ValueMap valueMap;
};

// The bindings by parameter index, iterated in ascending index order.
using BindingTable = std::map<std::int32_t, MidiCcBinding>;
