// morvane-clap-host: the project's own CLAP host. Loads one .clap file and runs a script of
// commands against its plugin, printing one line per fact, like the VST 2.4 host beside it.

#include "ClapHostServices.h"
#include "ClapScript.h"
#include "ModuleLoader.h"
#include "ScriptRunner.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the command line asked for; commands hold script lines in argument order.
struct Options {
    bool trace = false;
    std::string scriptPath;
    std::string modulePath;
    std::vector<std::string> commands;
};

// A dashed word before the module path is refused, while every word after it, dashed or not,
// becomes a command. For example, `--trace a.clap open -x` gives trace on, module a.clap and
// commands open and -x. A trailing `--script` with no file falls through the same way. Only a
// found module path counts as success.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--script" && i + 1 < argc) {
            options.scriptPath = argv[++i];
        } else if (word == "--trace") {
            options.trace = true;
        } else if (!word.empty() && word[0] == '-' && options.modulePath.empty()) {
            return false;
        } else if (options.modulePath.empty()) {
            options.modulePath = word;
        } else {
            options.commands.push_back(word);
        }
    }
    return !options.modulePath.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // Set before anything else so this thread answers as main to every later thread check.
    ClapHostServices::BecomeMainThread();
    Options options;
    // Exit code 2 for a bad command line or module, 1 when the script fails, 0 otherwise.
    if (!ParseOptions(argc, argv, options)) {
        std::printf(
            "usage: morvane-clap-host [--trace] [--script FILE|-] PLUGIN.clap [COMMAND...]\n"
            "Each COMMAND argument is one script line; without commands or a script the host runs\n"
            "\"open\", \"report\", \"params\" and \"close\". --trace prints every call the plugin makes to\n"
            "the host. Commands:\n%s",
            ClapScript::Usage().c_str());
        return 2;
    }
    ModuleLoader module;
    std::string error;
    if (!module.Load(options.modulePath, error)) {
        std::printf("error: cannot load %s: %s\n", options.modulePath.c_str(), error.c_str());
        return 2;
    }
    std::printf("module: %s\n", options.modulePath.c_str());
    ClapHostServices host;
    host.SetTrace(options.trace);
    ClapScript script(module, options.modulePath, host);
    const bool succeeded = RunScriptAndCommands(options.scriptPath, options.commands,
                                                {"open", "report", "params", "close"}, script);
    script.Finish();
    std::fflush(stdout);
    return succeeded ? 0 : 1;
}
