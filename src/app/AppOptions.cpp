#include "app/AppOptions.h"

AppOptions AppOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    AppOptions options;
    error.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--list-ports") {
            options.listPorts = true;
        } else if (argument == "--script") {
            options.script = true;
        } else if (argument == "--midi-out" && hasValue) {
            options.outputPort = arguments[++i];
        } else if (argument == "--midi-in" && hasValue) {
            options.inputPort = arguments[++i];
        } else if (argument == "--midi-api" && hasValue) {
            options.midiApi = arguments[++i];
        } else {
            error = "unknown option or missing value: " + argument;
            return options;
        }
    }
    return options;
}

const char* AppOptions::Usage() {
    return "usage: morvane-controller [--list-ports] [--midi-out NAME] [--midi-in NAME]\n"
           "                          [--midi-api alsa|jack]\n";
}
