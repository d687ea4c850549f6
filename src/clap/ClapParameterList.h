#pragma once

#include "clap/ClapInterface.h"
#include "core/IParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The parameters a CLAP host sees: every defined parameter of the table, with its index in the
// table as its id (later parameters only append, so ids stay); placeholders are not announced.
// Each has its name, its group as module, its range, its default and the stepped flag; listed
// settings are enumerations shown by their texts. The definitions never change after the
// table is built, so every operation is safe on any thread; the values are not read here.
class ClapParameterList {
public:
    explicit ClapParameterList(const std::vector<IParameter>& parameters);

    std::uint32_t Count() const { return std::uint32_t(announced_.size()); }
    // The info of the parameter at a position in the list (0 .. Count() - 1).
    bool Info(std::uint32_t position, clap::ParamInfo& info) const;
    // The table index of an announced id, or -1.
    int IndexOf(clap::Id id) const {
        if (id >= parameters_.size() || parameters_[id].kind == kKindNone) return -1;
        return int(id);
    }
    // A host's value as the parameter's own: truncated to a whole step, within the announced
    // range. False for an unknown id or a value that is not a number.
    bool SteppedValue(clap::Id id, double hostValue, double& value) const {
        const int index = IndexOf(id);
        if (index < 0 || std::isnan(hostValue)) return false;
        const IParameter& parameter = parameters_[std::size_t(index)];
        value = std::clamp(std::trunc(hostValue), LowestOf(parameter), parameter.max);
        return true;
    }
    bool ValueToText(clap::Id id, double value, char* text, std::uint32_t capacity) const;
    // A listed text, or a number within the range; false, leaving `value`, otherwise.
    bool TextToValue(clap::Id id, const char* text, double& value) const;

private:
    // Five integer settings default to 0 below their lowest value 1: the announced range starts
    // at the default so that the value a new instance holds lies within it.
    static double LowestOf(const IParameter& parameter) { return std::min(parameter.min, parameter.defaultValue); }

    const std::vector<IParameter>& parameters_;
    std::vector<int> announced_;
};
