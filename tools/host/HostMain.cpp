// morvane-host: the project's own VST 2.4 host. Loads one module, instantiates it with its own
// host callback and runs a script of commands against it, printing one line per fact so that
// tests and people can read what the module reports and sends.

#include "HostCallback.h"
#include "HostScript.h"
#include "ModuleLoader.h"
#include "ScriptExtension.h"
#include "ScriptRunner.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Filled by ParseOptions. modulePath is the first word that is not an option, and commands holds
// every plain word after it.
struct Options {
    HostCallback::Identity identity;
    bool trace = false;
    std::string scriptPath;
    std::string modulePath;
    std::vector<std::string> commands;
};

void PrintUsage(const std::string& platformCommands) {
    std::printf(
        "usage: morvane-host [--product TEXT] [--vendor-version N] [--trace] [--script FILE|-]\n"
        "                    MODULE [COMMAND...]\n"
        "Each COMMAND argument is one script line; without commands or a script the host runs\n"
        "\"open\", \"report\" and \"close\". --product and --vendor-version set what the host\n"
        "tells the module about itself; --trace prints every call the module makes to the host.\n"
        "Commands:\n%s%s",
        HostScript::Usage().c_str(), platformCommands.c_str());
}

// Options are recognized anywhere on the line. Before the module path, any other word starting
// with '-' fails parsing, including a value-taking option that has no value left. After the module
// path, such words become commands.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--product" && hasValue) {
            options.identity.product = argv[++i];
        } else if (word == "--vendor-version" && hasValue) {
            // atoi yields 0 for a non-numeric value, and 0 is then what the module is told as the
            // host's vendor version.
            options.identity.vendorVersion = std::atoi(argv[++i]);
        } else if (word == "--script" && hasValue) {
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
    // Without a module path, main prints the usage text and exits with 2.
    return !options.modulePath.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        // The platform's own commands ("editor ...") are listed too; they need no module.
        ModuleLoader noModule;
        HostCallback host(options.identity);
        // The extension may be null. In that case only HostScript's own commands are listed.
        const std::unique_ptr<ScriptExtension> extension = MakePlatformExtension(noModule, host);
        PrintUsage(extension ? extension->Usage() : std::string());
        return 2;
    }
    ModuleLoader module;
    std::string error;
    if (!module.Load(options.modulePath, error)) {
        std::printf("error: cannot load %s: %s\n", options.modulePath.c_str(), error.c_str());
        return 2;
    }
    std::printf("module: %s\n", options.modulePath.c_str());

    HostCallback host(options.identity);
    host.SetTrace(options.trace);
    HostScript script(module, host);
    const std::unique_ptr<ScriptExtension> extension = MakePlatformExtension(module, host);
    script.SetExtension(extension.get());
    const bool succeeded =
        RunScriptAndCommands(options.scriptPath, options.commands, {"open", "report", "close"}, script);
    // Finish closes an effect that the script left open before the process exits.
    script.Finish();
    std::fflush(stdout);
    // Exit code 2 is used for argument and load errors above; 1 reports that the script run
    // returned failure.
    return succeeded ? 0 : 1;
}
