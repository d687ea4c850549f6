#pragma once

#include "clap/ClapInterface.h"

#include <vector>

// The parameters a CLAP plugin announced, as its params extension told them on the main
// thread: what any value it reports later must fit.
class ClapParamRanges {
public:
    // Main thread. Reads and checks every parameter's info; none without the extension.
    void Read(const clap::Plugin* plugin);
    bool IsAnnounced(clap::Id id) const { return Find(id) != nullptr; }
    // The value is a stepped value of the announced parameter, within its range.
    bool Holds(clap::Id id, double value) const;
    const std::vector<clap::ParamInfo>& Infos() const { return infos_; }

private:
    const clap::ParamInfo* Find(clap::Id id) const;

    std::vector<clap::ParamInfo> infos_;
};
