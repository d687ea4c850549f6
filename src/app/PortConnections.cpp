/*
 * Keeps one link per direction, holding the chosen name, a state and a reconnection count, on top
 * of MidiPorts and the input mailbox. Choose records a name and opens it when it is listed.
 * CheckPorts, called periodically, notices a system stop or restart, closes connected ports that
 * vanished and opens waiting ones that appeared. Send and TakeReceived pass traffic only while
 * their link is connected. Faults come back as text or PortNotice lists for the caller to show.
 */
#include "app/PortConnections.h"

#include "app/OwnMidiClients.h"

#include <algorithm>

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

PortConnections::PortConnections(MidiPorts& ports, const std::vector<int>& followedControllers)
    : ports_(ports), mailbox_(followedControllers) {
    // The mailbox is handed over before any input opens, as MidiPorts requires.
    ports_.ReceiveInto(mailbox_);
}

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
    // Only a connected link is closed; waiting, failed and unset links keep their state.
    if (link.state != LinkState::kConnected) return;
    if (direction == PortDirection::kOutput) {
        ports_.CloseOutput();
    } else {
        ports_.CloseInput();
        // Clearing drops values held from the closed port, so they are not delivered after a
        // reopen.
        mailbox_.Clear();
    }
    link.state = LinkState::kWaiting;
}

std::string PortConnections::Open(PortDirection direction) {
    Link& link = LinkOf(direction);
    std::string error;
    const bool opened = direction == PortDirection::kOutput
                            ? ports_.OpenOutput(link.chosen, error)
                            : ports_.OpenInput(link.chosen, error);
    if (!opened) {
        // CheckPorts never retries a failed link; only another Choose does.
        link.state = LinkState::kFailed;
        return Describe(direction, link.chosen) + " cannot be opened" +
               (error.empty() ? std::string(".") : ": " + error);
    }
    link.state = LinkState::kConnected;
    return {};
}

std::string PortConnections::Choose(PortDirection direction, const std::string& name) {
    Close(direction);
    Link& link = LinkOf(direction);
    link.chosen = name;
    link.state = name.empty() ? LinkState::kNone : LinkState::kWaiting;
    // While the system is stopped the name waits, and CheckPorts opens it after a restart.
    if (name.empty() || systemStopped_) return {};
    // A missing port stays waiting rather than failed, so CheckPorts connects it once it is
    // listed.
    if (!Listed(AvailableNames(direction), name)) {
        return Describe(direction, name) + " is not there. It is connected as soon as it " +
               "appears (connect the instrument, or choose another port in Preferences).";
    }
    return Open(direction);
}

const std::string& PortConnections::Chosen(PortDirection direction) const {
    return LinkOf(direction).chosen;
}

LinkState PortConnections::State(PortDirection direction) const {
    return LinkOf(direction).state;
}

int PortConnections::Reconnections(PortDirection direction) const {
    return LinkOf(direction).reconnections;
}

std::vector<std::string> PortConnections::AvailableNames(PortDirection direction) {
    std::vector<std::string> names =
        direction == PortDirection::kOutput ? ports_.OutputNames() : ports_.InputNames();
    // Removing the application's own clients keeps a panel from being connected to itself or to
    // another copy.
    names.erase(std::remove_if(names.begin(), names.end(), OwnMidiClients::Owns), names.end());
    return names;
}

std::vector<PortNotice> PortConnections::NoticeSystemStop() {
    // Each stop is reported once, until CheckPorts sees the restart.
    if (systemStopped_ || !ports_.SystemStopped()) return {};
    systemStopped_ = true;
    mailbox_.Clear();
    for (Link* link : {&output_, &input_}) {
        // Links with a name go back to waiting, so a restart reconnects them.
        if (link->state != LinkState::kNone) link->state = LinkState::kWaiting;
    }
    const std::string& system = ports_.SystemName();
    return {{"MIDI through " + system + " has stopped: the panel neither sends nor follows. " +
                 "The ports are connected again when " + system + " runs again.",
             true}};
}

std::vector<PortNotice> PortConnections::CheckPorts() {
    std::vector<PortNotice> notices = NoticeSystemStop();
    if (systemStopped_) {
        // While the system is still stopped, only the stop notice, if any, is returned.
        if (!ports_.RestartSystem()) return notices;
        systemStopped_ = false;
        notices.push_back({"MIDI through " + ports_.SystemName() + " runs again.", false});
    }
    for (PortDirection direction : {PortDirection::kOutput, PortDirection::kInput}) {
        Link& link = LinkOf(direction);
        // Unset and failed links are left alone.
        if (link.state != LinkState::kConnected && link.state != LinkState::kWaiting) continue;
        const bool listed = Listed(AvailableNames(direction), link.chosen);
        if (link.state == LinkState::kConnected && !listed) {
            // Close keeps link.chosen, so the notice still names the port.
            Close(direction);
            notices.push_back({Describe(direction, link.chosen) +
                                   " has gone away. It is connected again when it comes back.",
                               false});
        } else if (link.state == LinkState::kWaiting && listed) {
            const std::string fault = Open(direction);
            if (!fault.empty()) {
                notices.push_back({fault, true});
                continue;
            }
            // Only automatic reconnects are counted, not the first open made by Choose.
            ++link.reconnections;
            notices.push_back({Describe(direction, link.chosen) + " is connected again.", false});
        }
    }
    return notices;
}

bool PortConnections::Send(const IMidiMessage& message) {
    // sent_ counts only the messages the system accepted.
    if (output_.state != LinkState::kConnected || !ports_.Send(message)) return false;
    ++sent_;
    return true;
}

std::vector<IMidiMessage> PortConnections::TakeReceived(int channel) {
    // The channel is set even while disconnected, so the right channel is followed as soon as the
    // input connects.
    mailbox_.FollowChannel(channel);
    if (input_.state != LinkState::kConnected) return {};
    return mailbox_.TakeLatest();
}
