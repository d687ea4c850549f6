#pragma once

#include "app/MidiPorts.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

// MIDI ports for tests: the lists are what the test puts in them, ports named in `refused`
// fail to open with `refusal`, sent messages are recorded and Deliver plays the instrument
// (its messages wait at the open input until taken).
struct FakeMidiPorts final : MidiPorts {
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::set<std::string> refused;
    std::string refusal = "the device is busy";
    std::string openOutput;
    std::string openInput;
    std::vector<IMidiMessage> sent;
    std::deque<IMidiMessage> waiting;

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
    bool OpenInput(const std::string& name, std::string& error) override {
        return Open(name, openInput, error);
    }
    void CloseInput() override {
        openInput.clear();
        waiting.clear();
    }
    bool NextReceived(IMidiMessage& message) override {
        if (waiting.empty()) return false;
        message = waiting.front();
        waiting.pop_front();
        return true;
    }
    // The instrument sends a message to the open input; false when none is open.
    bool Deliver(const IMidiMessage& message) {
        if (openInput.empty()) return false;
        waiting.push_back(message);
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
