#pragma once

#include "core/IParameter.h"
#include "core/MidiCcBinding.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// Appends parameters and their bindings. Each builder counts its own indices, so every
// instance that builds its table gets the same indices as the first.
class ControllerTableBuilder {
public:
    ControllerTableBuilder(std::vector<IParameter>& parameters, BindingTable& bindings);

    void AppendParameter();
    void AddPlaceholder();
    std::int32_t AddIntegerParameter(const char* name, double max, double defaultValue,
                                     std::int32_t ccNumber, const char* group,
                                     const char* label);
    std::int32_t AddEnumeratedParameter(const char* name,
                                        std::initializer_list<const char*> texts,
                                        double defaultValue, std::int32_t ccNumber,
                                        const char* group, const char* label);
    // Gives the binding of the named parameter its text-to-controller-value map.
    void AttachValueMap(const char* name,
                        std::initializer_list<std::pair<const char*, double>> entries);

private:
    std::int32_t NextIndex();
    void Bind(std::int32_t index, std::int32_t ccNumber);

    std::vector<IParameter>& parameters_;
    BindingTable& bindings_;
    std::int32_t nextIndex_ = 0;
};

// The instrument's 24 parameters: the MIDI channel, 18 settings and 5 group gaps.
void DefineControllerParameters(std::vector<IParameter>& parameters, BindingTable& bindings);

std::int32_t FindParameterIndex(const std::vector<IParameter>& parameters, const char* name);

// The parameter that selects the channel of every control change, or null.
const IParameter* MidiChannelParameter(const std::vector<IParameter>& parameters);

constexpr const char* kMidiChannelName = "MIDI Channel";
