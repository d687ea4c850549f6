/*
 * Keeps the parameter infos a plugin reports through its params extension and answers whether an
 * id is announced and whether a value fits it. Read checks each info as it stores it, and Holds
 * builds on Find's linear search by id.
 */
#include "ClapParamRanges.h"

#include "SequenceRequire.h"

#include <cmath>
#include <cstring>

void ClapParamRanges::Read(const clap::Plugin* plugin) {
    infos_.clear();
    const auto* params = static_cast<const clap::PluginParams*>(plugin->getExtension(plugin, clap::kExtParams));
    // Without the extension the list stays empty, so no id is announced.
    if (params == nullptr) return;
    const std::uint32_t count = params->count(plugin);
    for (std::uint32_t i = 0; i < count; ++i) {
        clap::ParamInfo info{};
        Require(params->getInfo(plugin, i, &info), "every counted parameter has its info");
        // A terminator inside each fixed buffer is required.
        Require(std::memchr(info.name, '\0', sizeof info.name) && std::memchr(info.module, '\0', sizeof info.module),
                "a parameter's name and module end within them");
        Require(std::isfinite(info.minValue) && std::isfinite(info.maxValue) && info.minValue <= info.defaultValue &&
                    info.defaultValue <= info.maxValue,
                "a parameter's range is finite and holds its default");
        Require(Find(info.id) == nullptr && info.id != clap::kInvalidId, "parameter ids are unique and valid");
        infos_.push_back(info);
    }
    clap::ParamInfo info{};
    // The index equal to the count must be refused.
    Require(!params->getInfo(plugin, count, &info), "no info past the count");
}

const clap::ParamInfo* ClapParamRanges::Find(clap::Id id) const {
    for (const clap::ParamInfo& info : infos_) {
        if (info.id == id) return &info;
    }
    return nullptr;
}

bool ClapParamRanges::Holds(clap::Id id, double value) const {
    const clap::ParamInfo* info = Find(id);
    // isfinite is needed because NaN compares false both ways and would pass the range tests.
    if (info == nullptr || !std::isfinite(value) || value < info->minValue || value > info->maxValue) return false;
    // A stepped parameter takes whole numbers only: 3.0 passes, 2.5 does not. An unstepped one
    // takes any finite value in range.
    return (info->flags & clap::kParamIsStepped) == 0 || value == std::trunc(value);
}
