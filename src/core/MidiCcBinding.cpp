/*
 * Keeps one parameter's controller value in step with the parameter. Update decides when a message
 * is due, Message builds it, and ParameterValueFor maps a received controller value back.
 */
#include "core/MidiCcBinding.h"

#include <algorithm>
#include <cmath>

MidiCcBinding::MidiCcBinding(std::int32_t cc, std::int32_t index)
    : ccNumber(cc), paramIndex(index) {}

bool MidiCcBinding::Update(ParamChangeSource source, const IParameter& parameter) {
    // Restores return here without touching either stored value.
    if (source != kChangeFromHost && source != kChangeFromEditor && source != kChangeForced) {
        return false;
    }
    previousValue = currentValue;
    currentValue = TruncateToInt(parameter.value);
    if (!valueMap.empty()) {
        char text[kParameterTextSize];
        parameter.FormatValue(parameter.value, false, true, text);
        // The display text picks the mapped controller value; a text absent from the map keeps the
        // truncated value.
        if (auto found = valueMap.find(std::string_view(text)); found != valueMap.end()) {
            currentValue = TruncateToInt(found->second);
        }
    }
    // Forced changes always send; editor changes send only when the value moved; host changes
    // update it but never send.
    const bool due = source == kChangeForced ||
                     (source == kChangeFromEditor && currentValue != previousValue);
    return due && ccNumber > 0;
}

IMidiMessage MidiCcBinding::Message(std::int32_t channel) const {
    IMidiMessage message;
    // Channel 1 gives status 0xB0, channel 16 gives 0xBF.
    message.status = static_cast<std::uint8_t>(0xB0 + ((channel - 1) & 0x0F));
    message.data1 = static_cast<std::uint8_t>(ccNumber & 0xFF);
    message.data2 = static_cast<std::uint8_t>(currentValue & 0xFF);
    return message;
}

double MidiCcBinding::ParameterValueFor(int controllerValue, const IParameter& parameter) const {
    if (valueMap.empty()) return std::clamp(double(controllerValue), parameter.min, parameter.max);
    const ValueMap::value_type* nearest = nullptr;
    for (const auto& entry : valueMap) {
        if (!nearest) {
            nearest = &entry;
            continue;
        }
        const double distance = std::fabs(entry.second - controllerValue);
        const double nearestDistance = std::fabs(nearest->second - controllerValue);
        // Map Off 0, On 127 and controller value 70: distances 70 and 57, so On.
        if (distance < nearestDistance ||
            (distance == nearestDistance && entry.second < nearest->second)) {
            nearest = &entry;
        }
    }
    double value = parameter.value;
    // A name with no matching value text leaves the current value.
    parameter.LookupValueText(nearest->first.c_str(), value);
    return value;
}
