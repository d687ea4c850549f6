#pragma once

#include "vst2/VstInterface.h"

#include <memory>
#include <string>
#include <vector>

class HostCallback;
class ModuleLoader;

// Script commands that one platform's host adds to the common ones (on Windows: the editor
// window and real input to it). HostScript offers it every command it does not know itself.
class ScriptExtension {
public:
    virtual ~ScriptExtension() = default;

    // True when the command's first word belongs to this extension.
    virtual bool Knows(const std::string& name) const = 0;
    // Runs one command; `effect` is the open effect or null. False when it failed.
    virtual bool Run(const std::vector<std::string>& words, vst::AEffect* effect) = 0;
    // One line per command, as in HostScript::Usage.
    virtual std::string Usage() const = 0;
};

// The extension of the platform the host is built for, or null when it has none.
std::unique_ptr<ScriptExtension> MakePlatformExtension(ModuleLoader& module, HostCallback& host);
