#pragma once

#include "ClapGuiWindow.h"
#include "ClapHostServices.h"
#include "ClapInputQueue.h"
#include "ClapOutputLog.h"
#include "ModuleLoader.h"
#include "clap/ClapInterface.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Runs the CLAP host's line-based script against one loaded .clap file, in the style of the
// VST 2.4 host's script: each line is a command with its arguments separated by spaces; every
// command echoes itself as "> line", then prints what happened. Events ("param-value",
// "midi", "note-on", ...) are queued for the next "process" or "flush". Main thread.
class ClapScript {
public:
    ClapScript(ModuleLoader& module, const std::string& modulePath, ClapHostServices& host);

    bool RunLine(const std::string& line);
    // Stops, deactivates and destroys the plugin if the script left it, and ends the entry.
    void Finish();
    static std::string Usage();

private:
    using Arguments = std::vector<std::string>;
    using Handler = bool (ClapScript::*)(const Arguments&);
    struct Command {
        const char* name;
        const char* arguments;
        Handler handler;
        bool needsPlugin;
    };
    static const Command kCommands[];

    bool Withhold(const Arguments& args);
    bool Open(const Arguments& args);
    bool Close(const Arguments& args);
    bool Report(const Arguments& args);
    bool Params(const Arguments& args);
    bool ValueText(const Arguments& args);
    bool TextValue(const Arguments& args);
    bool Activate(const Arguments& args);
    bool Deactivate(const Arguments& args);
    bool StartProcessing(const Arguments& args);
    bool StopProcessing(const Arguments& args);
    bool ParamValue(const Arguments& args);
    bool Gesture(const Arguments& args);
    bool Midi(const Arguments& args);
    bool Sysex(const Arguments& args);
    bool BlankEvent(const Arguments& args);
    bool Note(const Arguments& args);
    bool OutCapacity(const Arguments& args);
    bool Process(const Arguments& args);
    bool Flush(const Arguments& args);
    bool Idle(const Arguments& args);
    bool Registered(const Arguments& args);
    bool Save(const Arguments& args);
    bool Load(const Arguments& args);
    bool LoadBytes(const Arguments& args);
    bool RuleBreaks(const Arguments& args);
    bool GuiOpen(const Arguments& args);
    bool GuiPump(const Arguments& args);
    bool GuiInput(const Arguments& args);
    bool GuiSize(const Arguments& args);
    bool GuiClose(const Arguments& args);

    const void* Extension(const char* id) const;
    bool RunFlush(const char* why);
    // Polls the descriptors the plugin registered and calls on_fd for the ready ones.
    void ServeFds(bool report);
    // What a host's event loop does while a window is open: the requested callback and
    // flush, the timers at their periods, the descriptors, a requested resize.
    void ServeWhilePumping();
    bool LoadState(std::vector<std::uint8_t> bytes);
    // False when the plugin left a gesture open.
    bool Destroy();

    ModuleLoader& module_;
    std::string modulePath_;
    ClapHostServices& host_;
    const clap::PluginEntry* entry_ = nullptr;
    const clap::Plugin* plugin_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
    std::uint32_t maxFrames_ = 0;
    std::int64_t steadyTime_ = 0;
    std::size_t outCapacity_ = 4096;
    std::unique_ptr<ClapGuiWindow> window_;
    std::vector<std::chrono::steady_clock::time_point> timerDue_;
    ClapInputQueue queue_;
    ClapOutputLog output_;
};
