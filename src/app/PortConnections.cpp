#include "app/PortConnections.h"

#include <algorithm>

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

PortConnections::PortConnections(MidiPorts& ports) : ports_(ports) {}

PortConnections::~PortConnections() {
    Close(PortDirection::kInput);
    Close(PortDirection::kOutput);
}

std::string PortConnections::Describe(PortDirection direction, const std::string& name) {
    return std::string(direction == PortDirection::kOutput ? "MIDI output" : "MIDI input") +
           " port \"" + name + "\"";
}

void PortConnections::Close(PortDirection direction) {
    Link& link = LinkOf(direction);
    if (!link.connected) return;
    if (direction == PortDirection::kOutput) {
        ports_.CloseOutput();
    } else {
        ports_.CloseInput();
    }
    link.connected = false;
}

std::string PortConnections::Choose(PortDirection direction, const std::string& name) {
    Close(direction);
    Link& link = LinkOf(direction);
    link.chosen = name;
    if (name.empty()) return {};
    if (!Listed(AvailableNames(direction), name)) {
        return Describe(direction, name) + " is not there. Connect the instrument, then " +
               "choose the port again in Preferences.";
    }
    std::string error;
    const bool opened = direction == PortDirection::kOutput
                            ? ports_.OpenOutput(name, error)
                            : ports_.OpenInput(name, error);
    if (!opened) {
        return Describe(direction, name) + " cannot be opened" +
               (error.empty() ? std::string(".") : ": " + error);
    }
    link.connected = true;
    return {};
}

const std::string& PortConnections::Chosen(PortDirection direction) const {
    return LinkOf(direction).chosen;
}

bool PortConnections::IsConnected(PortDirection direction) const {
    return LinkOf(direction).connected;
}

std::vector<std::string> PortConnections::AvailableNames(PortDirection direction) {
    return direction == PortDirection::kOutput ? ports_.OutputNames() : ports_.InputNames();
}

std::vector<std::string> PortConnections::CheckStillThere() {
    std::vector<std::string> messages;
    for (PortDirection direction : {PortDirection::kOutput, PortDirection::kInput}) {
        Link& link = LinkOf(direction);
        if (!link.connected || Listed(AvailableNames(direction), link.chosen)) continue;
        Close(direction);
        messages.push_back(Describe(direction, link.chosen) +
                           " has gone away. Choose it again in Preferences to reconnect.");
    }
    return messages;
}

bool PortConnections::Send(const IMidiMessage& message) {
    return output_.connected && ports_.Send(message);
}

bool PortConnections::NextReceived(IMidiMessage& message) {
    return input_.connected && ports_.NextReceived(message);
}
