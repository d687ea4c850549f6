/*
 * Answers a CLAP host's parameter queries from the shared parameter table, whose index is each
 * parameter's id. The constructor lists the announced indexes, Info reads that list by position,
 * ValueToText steps a host value through SteppedValue before formatting it, and TextToValue tries
 * the parameter's listed texts before a plain whole number.
 */
#include "clap/ClapParameterList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

ClapParameterList::ClapParameterList(const std::vector<IParameter>& parameters) : parameters_(parameters) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // Positions in announced_ are dense while ids keep table indexes: with placeholders at 1
        // and 2 in a table of five, positions 0, 1 and 2 map to ids 0, 3 and 4.
        if (parameters[i].kind != kKindNone) announced_.push_back(int(i));
    }
}

bool ClapParameterList::Info(std::uint32_t position, clap::ParamInfo& info) const {
    if (position >= announced_.size()) return false;
    const int index = announced_[position];
    const IParameter& parameter = parameters_[std::size_t(index)];
    info = {};
    info.id = clap::Id(index);
    info.flags = clap::kParamIsStepped | clap::kParamIsAutomatable;
    if (parameter.kind == kKindEnumerated) info.flags |= clap::kParamIsEnum;
    CopyText(info.name, sizeof info.name, parameter.name);
    CopyText(info.module, sizeof info.module, parameter.group);
    info.minValue = LowestOf(parameter);
    info.maxValue = parameter.max;
    info.defaultValue = parameter.defaultValue;
    return true;
}

bool ClapParameterList::ValueToText(clap::Id id, double value, char* text, std::uint32_t capacity) const {
    double stepped = 0.0;
    if (text == nullptr || capacity == 0 || !SteppedValue(id, value, stepped)) return false;
    char formatted[kParameterTextSize];
    parameters_[id].FormatValue(stepped, false, true, formatted);
    // The text is formatted into a local buffer first, so a host buffer too small for the whole
    // text gets nothing rather than a cut text.
    if (std::strlen(formatted) >= capacity) return false;
    CopyText(text, capacity, formatted);
    return true;
}

bool ClapParameterList::TextToValue(clap::Id id, const char* text, double& value) const {
    const int index = IndexOf(id);
    if (index < 0 || text == nullptr) return false;
    const IParameter& parameter = parameters_[std::size_t(index)];
    if (parameter.LookupValueText(text, value)) return true;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // Only a finite whole number within the announced range counts, so an empty text, "3.5" or
    // "4x" is refused.
    if (end == text || *end != '\0' || !std::isfinite(number) || number != std::trunc(number) ||
        number < LowestOf(parameter) || number > parameter.max) {
        return false;
    }
    value = number;
    return true;
}
