/*
 * Works out the status line's text and lights from counters. Each Update compares the sent,
 * received and reconnection counts with the last ones seen and times the lights and the "connected
 * again" note from the moment a count changed. version_ grows whenever the text or one of those
 * flags changes, which is what the painting control watches.
 */
#include "app/StatusLine.h"

// A direction is lit only while its count changed less than kLitFor ago. For example, if the count
// goes from 5 to 6 at time t, the light stays lit until t + 100 ms unless it changes again. A
// count of zero keeps it dark. Returns whether either flag flipped.
bool StatusLine::TakeState(Direction& direction, std::uint64_t messages, int reconnections,
                           Clock::time_point now) {
    const bool wasLit = direction.lit;
    const bool wasReconnectedLately = direction.reconnectedLately;
    if (messages != direction.seenMessages) {
        direction.seenMessages = messages;
        direction.lastMessage = now;
    }
    direction.lit = direction.seenMessages != 0 && now - direction.lastMessage < kLitFor;
    if (reconnections != direction.seenReconnections) {
        direction.seenReconnections = reconnections;
        direction.reconnectedAt = now;
    }
    direction.reconnectedLately = direction.seenReconnections != 0 &&
                                  now - direction.reconnectedAt < kReconnectedShownFor;
    return direction.lit != wasLit || direction.reconnectedLately != wasReconnectedLately;
}

std::string StatusLine::Describe(const PortConnections& connections, PortDirection which) const {
    const bool output = which == PortDirection::kOutput;
    const std::string& name = connections.Chosen(which);
    const std::string label = output ? "Out: " : "In: ";
    switch (connections.State(which)) {
    case LinkState::kNone:
        // With no output the line asks the user to choose one; with no input it just says "In:
        // none".
        return output ? kNoOutput : label + "none";
    case LinkState::kConnected:
        return label + name +
               ((output ? output_ : input_).reconnectedLately ? " (connected again)" : "");
    case LinkState::kWaiting:
        return label + name + " (not there: waiting for it)";
    case LinkState::kFailed:
        return label + name + " (cannot be opened)";
    }
    return {};
}

bool StatusLine::Update(const PortConnections& connections, Clock::time_point now) {
    bool changed = TakeState(output_, connections.SentCount(),
                             connections.Reconnections(PortDirection::kOutput), now);
    changed = TakeState(input_, connections.ReceivedCount(),
                        connections.Reconnections(PortDirection::kInput), now) || changed;
    // A stopped system replaces both port descriptions.
    const std::string text =
        connections.SystemStopped()
            ? "MIDI through " + connections.SystemName() + " has stopped: waiting for it"
            : Describe(connections, PortDirection::kOutput) + "  \xC2\xB7  " +
                  Describe(connections, PortDirection::kInput);
    if (text != text_) {
        text_ = text;
        changed = true;
    }
    if (changed) ++version_;
    return changed;
}
