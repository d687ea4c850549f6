#pragma once

#include "app/MidiPorts.h"

#include <set>
#include <string>
#include <vector>

// MIDI ports for tests: the lists are what the test puts in them, ports named in `refused`
// fail to open with `refusal`, sent messages are recorded and Deliver plays the instrument.
struct FakeMidiPorts final : MidiPorts {
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::set<std::string> refused;
    std::string refusal = "the device is busy";
    std::string openOutput;
    std::string openInput;
    std::vector<IMidiMessage> sent;
    Receiver receiver;

    std::vector<std::string> OutputNames() override { return outputs; }
    std::vector<std::string> InputNames() override { return inputs; }
    bool OpenOutput(const std::string& name, std::string& error) override {
        return Open(name, openOutput, error);
    }
    void CloseOutput() override { openOutput.clear(); }
    bool Send(const IMidiMessage& message) override {
        if (openOutput.empty()) return false;
        sent.push_back(message);
        return true;
    }
    bool OpenInput(const std::string& name, Receiver arrived, std::string& error) override {
        if (!Open(name, openInput, error)) return false;
        receiver = std::move(arrived);
        return true;
    }
    void CloseInput() override {
        openInput.clear();
        receiver = nullptr;
    }
    // The instrument sends a message to the open input; false when none is open.
    bool Deliver(const IMidiMessage& message) {
        if (!receiver) return false;
        receiver(message);
        return true;
    }

private:
    bool Open(const std::string& name, std::string& open, std::string& error) {
        if (refused.count(name)) {
            error = refusal;
            return false;
        }
        open = name;
        return true;
    }
};
