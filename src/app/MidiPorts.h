#pragma once

#include "core/IMidiMessage.h"

#include <string>
#include <vector>

class MidiInputMailbox;

// The system's MIDI ports as the application sees them: lists of port names, one output
// and one input open at a time. What arrives at the input goes from the MIDI system's thread
// into a mailbox that the editor's thread empties, so no thread of the MIDI system ever
// waits for the panel. RtMidi fills it in; tests use fake ports. Editor thread.
class MidiPorts {
public:
    virtual ~MidiPorts() = default;

    // The MIDI system in use, e.g. "JACK", or empty.
    virtual const std::string& SystemName() const = 0;
    // The ports there are now; empty when the system has none or cannot list them.
    virtual std::vector<std::string> OutputNames() = 0;
    virtual std::vector<std::string> InputNames() = 0;

    // Opens the named port in place of the open one; false with the system's reason.
    virtual bool OpenOutput(const std::string& name, std::string& error) = 0;
    virtual void CloseOutput() = 0;
    // False when no output is open or the system refused the message.
    virtual bool Send(const IMidiMessage& message) = 0;

    // Where what arrives at the open input goes; given before an input is opened.
    virtual void ReceiveInto(MidiInputMailbox& mailbox) = 0;
    virtual bool OpenInput(const std::string& name, std::string& error) = 0;
    virtual void CloseInput() = 0;

    // At every editor tick: true once the MIDI system has stopped (the JACK server ended).
    // Its ports are then closed and its lists empty until RestartSystem succeeds.
    virtual bool SystemStopped() = 0;
    // After a stop: tries to use the system again; true when it runs.
    virtual bool RestartSystem() = 0;
};
