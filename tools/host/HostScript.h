#pragma once

#include "HostCallback.h"
#include "ScriptExtension.h"
#include "ModuleLoader.h"
#include "vst2/VstInterface.h"

#include <string>
#include <vector>

// Runs the host's line-based script against one loaded module: each line is a command with
// its arguments separated by spaces ("open", "midi 17 90 3C 64", "process float 64", ...).
// Every command echoes itself as "> line", then prints what happened. Lines that are empty or
// start with '#' are skipped.
class HostScript {
public:
    HostScript(ModuleLoader& module, HostCallback& host);

    // Runs one line; false when the command failed or one of its checks did not hold.
    bool RunLine(const std::string& line);
    // Closes the effect if the script left it open.
    void Finish();
    // Adds the platform's own commands (see ScriptExtension); null for none.
    void SetExtension(ScriptExtension* extension) { extension_ = extension; }
    // Names and arguments of every command, one per line.
    static std::string Usage();

private:
    using Arguments = std::vector<std::string>;
    using Handler = bool (HostScript::*)(const Arguments&);
    struct Command {
        const char* name;
        const char* arguments;
        Handler handler;
        bool needsEffect;
    };
    static const Command kCommands[];

    bool Open(const Arguments& args);
    bool Close(const Arguments& args);
    bool Report(const Arguments& args);
    bool DispatchCommand(const Arguments& args);
    bool CanDo(const Arguments& args);
    bool Param(const Arguments& args);
    bool SetParam(const Arguments& args);
    bool GetParam(const Arguments& args);
    bool Midi(const Arguments& args);
    bool Sysex(const Arguments& args);
    bool Process(const Arguments& args);
    bool BlockSize(const Arguments& args);
    bool SampleRate(const Arguments& args);
    bool Mains(const Arguments& args);
    bool EditorChange(const Arguments& args);

    ModuleLoader& module_;
    HostCallback& host_;
    vst::AEffect* effect_ = nullptr;
    ScriptExtension* extension_ = nullptr;
};
