/*
 * Prints what a plugin says about itself to stdout, one fact per line: its descriptor, which
 * extensions it answers, its audio and note ports, and its parameters. Every lookup goes through
 * one helper that treats a missing getExtension as "no extension", so each printer simply returns
 * when the plugin lacks what it needs. The port printers walk inputs and then outputs and report a
 * failed get without stopping. The params printer also tries a value-to-text-to-value round trip
 * for each parameter, and it still prints every parameter after one of them fails.
 */
#include "ClapPluginReport.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every string field from the plugin passes through here, so printf never receives a null pointer.
const char* Text(const char* text) { return text != nullptr ? text : "(null)"; }

// A fixed-size name from the plugin, cut at its last byte when the plugin left no zero.
std::string Bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Prints the raw hex first and then the names of the bits it knows, for example "0x...
// (stepped,enum)". Set bits that have no name in this table show only in the hex.
std::string ParamFlags(std::uint32_t flags) {
    static const struct {
        std::uint32_t bit;
        const char* name;
    } kNames[] = {{clap::kParamIsStepped, "stepped"},         {clap::kParamIsPeriodic, "periodic"},
                  {clap::kParamIsHidden, "hidden"},           {clap::kParamIsReadonly, "readonly"},
                  {clap::kParamIsBypass, "bypass"},           {clap::kParamIsAutomatable, "automatable"},
                  {clap::kParamIsModulatable, "modulatable"}, {clap::kParamRequiresProcess, "requires-process"},
                  {clap::kParamIsEnum, "enum"}};
    std::string text;
    for (const auto& name : kNames) {
        if ((flags & name.bit) == 0) continue;
        // A comma goes only between names, never before the first one.
        text += text.empty() ? "" : ",";
        text += name.name;
    }
    // Sixteen bytes hold "0x", at most eight hex digits of a 32-bit value and the terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", flags);
    return std::string(hex) + (text.empty() ? "" : " (" + text + ")");
}

// Names bits 0 to 3 in table order and ignores any higher bit. For example, 6 (bits 1 and 2)
// prints "midi,midi-mpe", and 0 prints "none".
std::string Dialects(std::uint32_t dialects) {
    std::string text;
    const char* const kNames[] = {"clap", "midi", "midi-mpe", "midi2"};
    for (int bit = 0; bit < 4; ++bit) {
        if ((dialects >> bit & 1) == 0) continue;
        text += text.empty() ? "" : ",";
        text += kNames[bit];
    }
    return text.empty() ? "none" : text;
}

const void* Extension(const clap::Plugin& plugin, const char* id) {
    return plugin.getExtension != nullptr ? plugin.getExtension(&plugin, id) : nullptr;
}

void PrintAudioPorts(const clap::Plugin& plugin) {
    const auto* ports = static_cast<const clap::PluginAudioPorts*>(Extension(plugin, clap::kExtAudioPorts));
    if (ports == nullptr) return;
    for (bool isInput : {true, false}) {
        const std::uint32_t count = ports->count(&plugin, isInput);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The struct starts zeroed, so a field the plugin leaves unfilled prints as zero or
            // "(null)" rather than garbage.
            clap::AudioPortInfo info{};
            if (!ports->get(&plugin, i, isInput, &info)) {
                std::printf("audio %s %u: get failed\n", isInput ? "in" : "out", i);
                continue;
            }
            // A port with no in-place partner (kInvalidId) prints its pair as -1 rather than as
            // the large unsigned id.
            std::printf("audio %s %u: id %u \"%s\" channels %u type %s flags 0x%X in-place-pair %d\n",
                        isInput ? "in" : "out", i, info.id, Bounded(info.name, clap::kNameSize).c_str(),
                        info.channelCount, Text(info.portType), info.flags,
                        info.inPlacePair == clap::kInvalidId ? -1 : int(info.inPlacePair));
        }
    }
}

void PrintNotePorts(const clap::Plugin& plugin) {
    const auto* ports = static_cast<const clap::PluginNotePorts*>(Extension(plugin, clap::kExtNotePorts));
    if (ports == nullptr) return;
    for (bool isInput : {true, false}) {
        const std::uint32_t count = ports->count(&plugin, isInput);
        for (std::uint32_t i = 0; i < count; ++i) {
            clap::NotePortInfo info{};
            if (!ports->get(&plugin, i, isInput, &info)) {
                std::printf("note %s %u: get failed\n", isInput ? "in" : "out", i);
                continue;
            }
            // The preferred dialect goes through the same bit decoder, so a value with one bit set
            // prints a single name.
            std::printf("note %s %u: id %u \"%s\" dialects %s preferred %s\n", isInput ? "in" : "out", i, info.id,
                        Bounded(info.name, clap::kNameSize).c_str(), Dialects(info.supportedDialects).c_str(),
                        Dialects(info.preferredDialect).c_str());
        }
    }
}

}  // namespace

void PrintClapDescriptor(const clap::PluginDescriptor& descriptor) {
    std::printf("clap version: %u.%u.%u\n", descriptor.clapVersion.major, descriptor.clapVersion.minor,
                descriptor.clapVersion.revision);
    std::printf("id: %s\nname: %s\nvendor: %s\nversion: %s\n", Text(descriptor.id), Text(descriptor.name),
                Text(descriptor.vendor), Text(descriptor.version));
    std::printf("url: %s\nmanual url: %s\nsupport url: %s\ndescription: %s\n", Text(descriptor.url),
                Text(descriptor.manualUrl), Text(descriptor.supportUrl), Text(descriptor.description));
    std::string features;
    // Walks the null-terminated feature list. A null list prints "(null list)", while an empty
    // list prints nothing after the label.
    for (const char* const* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature) {
        features += features.empty() ? "" : " ";
        features += *feature;
    }
    std::printf("features: %s\n", descriptor.features == nullptr ? "(null list)" : features.c_str());
}

void PrintClapExtensionsAndPorts(const clap::Plugin& plugin) {
    // These are the seven ids that get probed, and only those the plugin answers are listed.
    const char* const kIds[] = {clap::kExtAudioPorts, clap::kExtNotePorts, clap::kExtParams, clap::kExtState,
                                clap::kExtGui, clap::kExtTimerSupport, clap::kExtPosixFdSupport};
    std::string answered;
    for (const char* id : kIds) {
        if (Extension(plugin, id) == nullptr) continue;
        answered += answered.empty() ? "" : " ";
        answered += id;
    }
    std::printf("extensions: %s\n", answered.c_str());
    // Asks for an id no plugin defines, to show whether the plugin wrongly answers ids it does not
    // know.
    std::printf("unknown extension: %s\n", Extension(plugin, "clap.no-such-extension") == nullptr ? "null" : "answered");
    PrintAudioPorts(plugin);
    PrintNotePorts(plugin);
}

bool PrintClapParams(const clap::Plugin& plugin) {
    const auto* params = static_cast<const clap::PluginParams*>(Extension(plugin, clap::kExtParams));
    if (params == nullptr) {
        std::printf("params: none\n");
        return false;
    }
    // Stays true only while each parameter's info, value and text calls succeed. The read-back
    // result is printed but never changes it.
    bool succeeded = true;
    const std::uint32_t count = params->count(&plugin);
    std::printf("params: %u\n", count);
    for (std::uint32_t i = 0; i < count; ++i) {
        clap::ParamInfo info{};
        if (!params->getInfo(&plugin, i, &info)) {
            std::printf("param %u: get_info failed\n", i);
            succeeded = false;
            continue;
        }
        double value = 0.0;
        const bool hasValue = params->getValue(&plugin, info.id, &value);
        char text[256] = {};
        // The text is asked for only when the value came back, so a failed getValue also prints
        // "(none)" as the text.
        const bool hasText = hasValue && params->valueToText(&plugin, info.id, value, text, sizeof text);
        // Forces a terminator in case the plugin wrote up to the end of the buffer without one.
        text[sizeof text - 1] = '\0';
        double readBack = 0.0;
        // Compares the doubles exactly. A value of 0.5 whose text parses back to exactly 0.5
        // prints "yes", and a text rounded too far to give back the same bits prints "no".
        const bool readsBack = hasText && params->textToValue(&plugin, info.id, text, &readBack) && readBack == value;
        std::printf("param %u: id %u \"%s\" module \"%s\" range %g..%g default %g flags %s\n", i, info.id,
                    Bounded(info.name, clap::kNameSize).c_str(), Bounded(info.module, clap::kPathSize).c_str(),
                    info.minValue, info.maxValue, info.defaultValue, ParamFlags(info.flags).c_str());
        std::printf("param %u: value %g text \"%s\" text reads back %s\n", i, value, hasText ? text : "(none)",
                    readsBack ? "yes" : "no");
        succeeded = succeeded && hasValue && hasText;
    }
    return succeeded;
}
