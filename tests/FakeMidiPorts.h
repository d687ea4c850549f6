#pragma once

#include "app/MidiInputMailbox.h"
#include "app/MidiPorts.h"

#include <set>
#include <string>
#include <vector>

// MIDI ports for tests: the lists are what the test puts in them, ports named in `refused`
// fail to open with `refusal`, sent messages are recorded and Deliver plays the instrument
// (its messages go to the mailbox as the MIDI thread's would). `stopped` is the MIDI
// system's end; it runs again once `restartable`.
struct FakeMidiPorts final : MidiPorts {
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::set<std::string> refused;
    std::string refusal = "the device is busy";
    std::string openOutput;
    std::string openInput;
    std::vector<IMidiMessage> sent;
    MidiInputMailbox* mailbox = nullptr;
    bool stopped = false;
    bool restartable = false;
    std::string systemName = "JACK";

    const std::string& SystemName() const override { return systemName; }
    std::vector<std::string> OutputNames() override { return stopped ? none : outputs; }
    std::vector<std::string> InputNames() override { return stopped ? none : inputs; }
    bool OpenOutput(const std::string& name, std::string& error) override {
        return Open(name, openOutput, error);
    }
    void CloseOutput() override { openOutput.clear(); }
    bool Send(const IMidiMessage& message) override {
        if (openOutput.empty()) return false;
        sent.push_back(message);
        return true;
    }
    void ReceiveInto(MidiInputMailbox& into) override { mailbox = &into; }
    bool OpenInput(const std::string& name, std::string& error) override {
        return Open(name, openInput, error);
    }
    void CloseInput() override { openInput.clear(); }
    bool SystemStopped() override {
        if (stopped) {
            openOutput.clear();
            openInput.clear();
        }
        return stopped;
    }
    bool RestartSystem() override {
        if (stopped && restartable) stopped = false;
        return !stopped;
    }
    // The instrument sends a message to the open input; false when none is open.
    bool Deliver(const IMidiMessage& message) {
        if (openInput.empty() || !mailbox) return false;
        const std::uint8_t bytes[] = {message.status, message.data1, message.data2};
        mailbox->Arrived(bytes, sizeof bytes);
        return true;
    }

private:
    bool Open(const std::string& name, std::string& open, std::string& error) {
        if (stopped) {
            error = "the MIDI system has stopped";
            return false;
        }
        if (refused.count(name)) {
            error = refusal;
            return false;
        }
        open = name;
        return true;
    }
    const std::vector<std::string> none;
};
