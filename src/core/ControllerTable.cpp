/*
 * Builds the panel's parameter list and the controller bindings that go with it. Each Add call
 * takes the next index from the builder's own counter, appends a parameter, defines it and binds
 * it to its controller number under that index, so an index matches a position in the vector only
 * when the vector starts empty. A placeholder uses up an index and appends a default-constructed
 * parameter with no binding. AttachValueMap finds its parameter by name, so it must follow that
 * parameter's Add call; FindParameterIndex and MidiChannelParameter are the name lookups.
 */
#include "core/ControllerTable.h"

#include <cstring>

ControllerTableBuilder::ControllerTableBuilder(std::vector<IParameter>& parameters,
                                               BindingTable& bindings)
    : parameters_(parameters), bindings_(bindings) {}

// Post-increment: the first call returns 0, the next 1, and so on.
std::int32_t ControllerTableBuilder::NextIndex() { return nextIndex_++; }

void ControllerTableBuilder::AppendParameter() { parameters_.emplace_back(); }

void ControllerTableBuilder::AddPlaceholder() {
    NextIndex();
    AppendParameter();
}

// With insert_or_assign, binding an index again replaces the earlier binding, value map included.
void ControllerTableBuilder::Bind(std::int32_t index, std::int32_t ccNumber) {
    bindings_.insert_or_assign(index, MidiCcBinding(ccNumber, index));
}

std::int32_t ControllerTableBuilder::AddIntegerParameter(const char* name, double max,
                                                         double defaultValue,
                                                         std::int32_t ccNumber,
                                                         const char* group,
                                                         const char* label) {
    const std::int32_t index = NextIndex();
    AppendParameter();
    IParameter& parameter = parameters_.back();
    // The kind is set only while the fresh parameter has none, so a kind given at construction
    // stays.
    if (parameter.kind == kKindNone) parameter.kind = kKindInteger;
    parameter.Define(name, defaultValue, 1, max, 1, label, group, 1);
    Bind(index, ccNumber);
    return index;
}

std::int32_t ControllerTableBuilder::AddEnumeratedParameter(
    const char* name, std::initializer_list<const char*> texts, double defaultValue,
    std::int32_t ccNumber, const char* group, const char* label) {
    const std::int32_t index = NextIndex();
    AppendParameter();
    IParameter& parameter = parameters_.back();
    // With no texts the parameter is still appended and bound but left undefined, and texts.size()
    // - 1 is never computed on an empty list.
    if (texts.size() > 0) {
        if (parameter.kind == kKindNone) parameter.kind = kKindEnumerated;
        // Positions run from 0 in list order: three texts take 0, 1 and 2, and 2 is the top of the
        // range given here.
        parameter.Define(name, defaultValue, 0, double(texts.size() - 1), 1, label, group, 1);
        std::int32_t position = 0;
        for (const char* text : texts) parameter.AddValueText(position++, text);
    }
    Bind(index, ccNumber);
    return index;
}

void ControllerTableBuilder::AttachValueMap(
    const char* name, std::initializer_list<std::pair<const char*, double>> entries) {
    // An unknown name gives -1, which no index from NextIndex takes, so nothing is attached.
    auto binding = bindings_.find(FindParameterIndex(parameters_, name));
    if (binding == bindings_.end()) return;
    ValueMap map;
    for (const auto& [text, controllerValue] : entries) map.emplace(text, controllerValue);
    // The new map replaces any map the binding already had.
    binding->second.valueMap = std::move(map);
}

// Indices follow call order: the channel is 0, the first placeholder 1, Key Shift 2 on controller
// 40, and Indicator Mode 23 on controller 57, so inserting or reordering a call moves every later
// index. An enumerated default is a text position: Aftertouch Bend's default 1 is "Off", whose map
// value is 64.
void DefineControllerParameters(std::vector<IParameter>& parameters, BindingTable& bindings) {
    ControllerTableBuilder table(parameters, bindings);
    table.AddIntegerParameter(kMidiChannelName, 16, 1, 0, "Global", "");
    table.AddPlaceholder();
    table.AddIntegerParameter("VCO - Pitch - Key Shift", 79, 24, 40, "VCO", "");
    table.AddEnumeratedParameter("VCO - Pitch - Aftertouch Bend", {"Negative", "Off", "Positive"},
                                 1, 41, "VCO", "");
    table.AttachValueMap("VCO - Pitch - Aftertouch Bend",
                         {{"Negative", 0}, {"Off", 64}, {"Positive", 127}});
    table.AddPlaceholder();
    table.AddEnumeratedParameter("VCO - Mod - Wave", {"Square", "Triangle", "Saw -", "Saw +"}, 1,
                                 42, "VCO Mod", "");
    table.AttachValueMap("VCO - Mod - Wave",
                         {{"Square", 0}, {"Triangle", 32}, {"Saw -", 64}, {"Saw +", 96}});
    table.AddEnumeratedParameter("VCO - Mod - Polarity", {"Center-1", "Center-2", "Up", "Down"},
                                 1, 43, "VCO Mod", "");
    table.AttachValueMap("VCO - Mod - Polarity",
                         {{"Center-1", 0}, {"Center-2", 33}, {"Up", 65}, {"Down", 100}});
    table.AddIntegerParameter("VCO - Mod - Rate", 127, 64, 44, "VCO Mod", "");
    table.AddIntegerParameter("VCO - Mod - Mod Wheel Amount", 127, 0, 45, "VCO Mod", "");
    table.AddIntegerParameter("VCO - Mod - Aftertouch Amount", 127, 0, 46, "VCO Mod", "");
    table.AddEnumeratedParameter("VCO - Mod - Retrig", {"Off", "On", "Legato"}, 2, 47,
                                 "VCO Mod", "");
    table.AttachValueMap("VCO - Mod - Retrig", {{"Off", 0}, {"On", 64}, {"Legato", 127}});
    table.AddPlaceholder();
    table.AddIntegerParameter("VCF - Frequency", 127, 127, 48, "VCF", "");
    table.AddIntegerParameter("VCF - Key Follow", 127, 64, 49, "VCF", "");
    table.AddIntegerParameter("VCF - Velocity Amount", 127, 0, 50, "VCF", "");
    table.AddIntegerParameter("VCF - Aftertouch Amount", 127, 127, 51, "VCF", "");
    table.AddPlaceholder();
    table.AddIntegerParameter("VCA - Key Follow", 127, 64, 52, "VCA", "");
    table.AddIntegerParameter("VCA - Velocity Amount", 127, 0, 53, "VCA", "");
    table.AddIntegerParameter("VCA - Aftertouch Amount", 127, 0, 54, "VCA", "");
    table.AddPlaceholder();
    table.AddEnumeratedParameter("CTRL - Volume Mode", {"Off", "Volume", "Expression", "Vol + Expr"},
                                 1, 55, "CTRL", "");
    table.AttachValueMap("CTRL - Volume Mode",
                         {{"Off", 0}, {"Volume", 33}, {"Expression", 65}, {"Vol + Expr", 100}});
    table.AddEnumeratedParameter("CTRL - Bender Mode", {"MIDI", "Instrument"}, 1, 56, "CTRL", "");
    table.AttachValueMap("CTRL - Bender Mode", {{"MIDI", 0}, {"Instrument", 127}});
    table.AddEnumeratedParameter("CTRL - Indicator Mode", {"Off", "Gate", "MIDI-Msg", "Mod-Rate"},
                                 0, 57, "CTRL", "");
    table.AttachValueMap("CTRL - Indicator Mode",
                         {{"Off", 0}, {"Gate", 33}, {"MIDI-Msg", 65}, {"Mod-Rate", 100}});
}

// Linear search for the first exact, case-sensitive name match; -1 when none matches.
std::int32_t FindParameterIndex(const std::vector<IParameter>& parameters, const char* name) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (std::strcmp(parameters[i].name, name) == 0) return std::int32_t(i);
    }
    return -1;
}

const IParameter* MidiChannelParameter(const std::vector<IParameter>& parameters) {
    const std::int32_t index = FindParameterIndex(parameters, kMidiChannelName);
    // The pointer is into the vector, so it lasts only while the vector does not reallocate.
    return index < 0 ? nullptr : &parameters[std::size_t(index)];
}
