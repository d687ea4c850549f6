#pragma once

#include "controller/IMidiMessage.h"

#include <string>
#include <vector>

// The system's MIDI ports as the application sees them: lists of port names, one output
// and one input open at a time. What arrives at the input waits in the system's queue until
// the editor's thread takes it, so no thread of the MIDI system ever waits for the panel.
// RtMidi fills it in; tests use fake ports.
class MidiPorts {
public:
    virtual ~MidiPorts() = default;

    // The ports there are now; empty when the system has none or cannot list them.
    virtual std::vector<std::string> OutputNames() = 0;
    virtual std::vector<std::string> InputNames() = 0;

    // Opens the named port in place of the open one; false with the system's reason.
    virtual bool OpenOutput(const std::string& name, std::string& error) = 0;
    virtual void CloseOutput() = 0;
    // False when no output is open or the system refused the message.
    virtual bool Send(const IMidiMessage& message) = 0;

    virtual bool OpenInput(const std::string& name, std::string& error) = 0;
    virtual void CloseInput() = 0;
    // The next short message that arrived at the open input; false when none waits.
    virtual bool NextReceived(IMidiMessage& message) = 0;
};
