/*
 * Turns the argument list into an AppOptions and supplies the usage text printed for it. Parse
 * walks the arguments once, setting flags and consuming the next argument as the value of options
 * that take one, and stops at the first argument it cannot place.
 */
#include "app/AppOptions.h"

AppOptions AppOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    AppOptions options;
    error.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option needing a value that comes last falls to the error branch: {"--midi-in"} gives
        // "unknown option or missing value: --midi-in".
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--list-ports") {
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
            // Options parsed before this argument stay set in the returned value; only the
            // non-empty error marks the failure.
            error = "unknown option or missing value: " + argument;
            return options;
        }
    }
    return options;
}

const char* AppOptions::Usage() {
    return "usage: morvane-controller [--help] [--list-ports] [--midi-out NAME] [--midi-in NAME]\n"
           "                          [--midi-api alsa|jack] [--script]\n"
           "  -h, --help         print this text and end\n"
           "  --list-ports       print the MIDI output and input ports and end\n"
           "  --midi-out NAME    use this output port instead of the remembered one\n"
           "                     (an empty NAME: none)\n"
           "  --midi-in NAME     the same for the input port\n"
           "  --midi-api NAME    the MIDI system where there is a choice: alsa or jack\n"
           "  --script           take editor script lines from standard input, without a\n"
           "                     window (for tests)\n";
}
