#pragma once

#include <string>

// The application's MIDI clients: one per direction (RtMidi opens a client per input and
// per output), named for their role so that a user can tell them apart. A system may add a
// number to a name already taken ("Morvane Controller out-01").
struct OwnMidiClients {
    static constexpr const char* kOutput = "Morvane Controller out";
    static constexpr const char* kInput = "Morvane Controller in";

    // True for a port that belongs to such a client, of this application or of another
    // running copy: choosing it would connect a panel to a panel.
    static bool Owns(const std::string& portName);
};
