#pragma once

#include "app/MidiPorts.h"

#include <memory>
#include <string>

class RtMidiIn;
class RtMidiOut;

// The system's MIDI ports through RtMidi: WinMM on Windows; on Linux the ALSA sequencer, or
// JACK where the sequencer is missing (or when asked for by name).
class RtMidiPorts final : public MidiPorts {
public:
    // `api` is "alsa", "jack" or empty for the system's first that works. `error` tells why
    // no MIDI system could be used; the object then lists no ports.
    RtMidiPorts(const std::string& api, std::string& error);
    ~RtMidiPorts() override;

    std::vector<std::string> OutputNames() override;
    std::vector<std::string> InputNames() override;
    bool OpenOutput(const std::string& name, std::string& error) override;
    void CloseOutput() override;
    bool Send(const IMidiMessage& message) override;
    bool OpenInput(const std::string& name, std::string& error) override;
    void CloseInput() override;
    bool NextReceived(IMidiMessage& message) override;

    // The MIDI system in use, e.g. "JACK", or empty.
    const std::string& SystemName() const { return systemName_; }

private:
    std::unique_ptr<RtMidiOut> output_;
    std::unique_ptr<RtMidiIn> input_;
    std::vector<unsigned char> arrived_;
    std::string systemName_;
};
