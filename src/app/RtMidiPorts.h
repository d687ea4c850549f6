#pragma once

#include "app/MidiPorts.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class JackServerWatch;
class RtMidiIn;
class RtMidiOut;

// The system's MIDI ports through RtMidi: WinMM on Windows; on Linux the ALSA sequencer, or
// JACK where the sequencer is missing (or when asked for by name). With JACK, the end of the
// server is noticed and the clients are made again once a server runs.
class RtMidiPorts final : public MidiPorts {
public:
    // `api` is "alsa", "jack" or empty for the system's first that works. `error` tells why
    // no MIDI system could be used; the object then lists no ports.
    RtMidiPorts(const std::string& api, std::string& error);
    ~RtMidiPorts() override;

    const std::string& SystemName() const override { return systemName_; }
    std::vector<std::string> OutputNames() override;
    std::vector<std::string> InputNames() override;
    bool OpenOutput(const std::string& name, std::string& error) override;
    void CloseOutput() override;
    bool Send(const IMidiMessage& message) override;
    void ReceiveInto(MidiInputMailbox& mailbox) override { mailbox_ = &mailbox; }
    bool OpenInput(const std::string& name, std::string& error) override;
    void CloseInput() override;
    bool SystemStopped() override;
    bool RestartSystem() override;

private:
    // Makes both clients on the API; false with the reason.
    bool MakeClients(int api, std::string& error);
    void DropClients();
    static void Received(double timeStamp, std::vector<unsigned char>* bytes, void* ports);

    std::unique_ptr<RtMidiOut> output_;
    std::unique_ptr<RtMidiIn> input_;
#if !defined(_WIN32)
    std::unique_ptr<JackServerWatch> jackWatch_;
#endif
    std::atomic<MidiInputMailbox*> mailbox_{nullptr};
    std::string systemName_;
    std::string lastReport_;
    int api_ = 0;
    bool stopped_ = false;
};
