#pragma once

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

// Runs one line after another through a host's script (`script.RunLine`); a line that fails
// does not stop the lines after it. True when every line succeeded.
template <typename Script>
bool RunScriptLines(std::istream& stream, Script& script) {
    bool succeeded = true;
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        succeeded = script.RunLine(line) && succeeded;
    }
    return succeeded;
}

// A host's whole run: the script file's lines ("-": standard input), then the commands given
// on the command line; `defaults` when there is neither. A script that cannot be read or that
// failed ends the run before the command line's commands.
template <typename Script>
bool RunScriptAndCommands(const std::string& scriptPath, const std::vector<std::string>& commands,
                          const std::vector<std::string>& defaults, Script& script) {
    if (scriptPath == "-") {
        if (!RunScriptLines(std::cin, script)) return false;
    } else if (!scriptPath.empty()) {
        std::ifstream file(scriptPath);
        if (!file) {
            std::printf("error: cannot read the script %s\n", scriptPath.c_str());
            return false;
        }
        if (!RunScriptLines(file, script)) return false;
    }
    const bool useDefaults = commands.empty() && scriptPath.empty();
    bool succeeded = true;
    for (const std::string& command : useDefaults ? defaults : commands) {
        succeeded = script.RunLine(command) && succeeded;
    }
    return succeeded;
}
