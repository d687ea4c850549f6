#pragma once

#include <optional>
#include <string>
#include <vector>

// The application's command line:
//   -h, --help         print the usage and end
//   --list-ports       print the MIDI output and input ports and end
//   --midi-out NAME    use this output port (an empty NAME: none), instead of the remembered one
//   --midi-in NAME     the same for the input port
//   --midi-api NAME    the MIDI system where there is a choice: alsa or jack (Linux)
//   --script           take editor script lines from standard input (Linux tests)
struct AppOptions {
    bool help = false;
    bool listPorts = false;
    bool script = false;
    std::optional<std::string> outputPort;
    std::optional<std::string> inputPort;
    std::string midiApi;

    // Empty `error` when every argument was understood.
    static AppOptions Parse(const std::vector<std::string>& arguments, std::string& error);
    // Every option, one per line.
    static const char* Usage();
};
