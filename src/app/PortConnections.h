#pragma once

#include "app/MidiPorts.h"

#include <string>
#include <vector>

enum class PortDirection { kOutput, kInput };

// The application's link to the instrument: the output and input port the user chose (by
// name, kept even while the port cannot be used), whether each is connected, and a clear
// message naming the port for every fault. Choosing a port again reconnects it. Editor
// thread.
class PortConnections {
public:
    explicit PortConnections(MidiPorts& ports);
    ~PortConnections();
    PortConnections(const PortConnections&) = delete;
    PortConnections& operator=(const PortConnections&) = delete;

    // Chooses the port by name; an empty name is "None". Empty answer when it is connected
    // (or none was chosen), else the message that says why not.
    std::string Choose(PortDirection direction, const std::string& name);
    const std::string& Chosen(PortDirection direction) const;
    bool IsConnected(PortDirection direction) const;
    std::vector<std::string> AvailableNames(PortDirection direction);

    // A message for each connected port that is no longer listed; such a port is closed and
    // stays chosen, so choosing it again reconnects it.
    std::vector<std::string> CheckStillThere();

    // False when no output is connected or the port refused the message.
    bool Send(const IMidiMessage& message);
    // The next message from the connected input; false when none waits.
    bool NextReceived(IMidiMessage& message);

    static std::string Describe(PortDirection direction, const std::string& name);

private:
    struct Link {
        std::string chosen;
        bool connected = false;
    };
    Link& LinkOf(PortDirection direction) {
        return direction == PortDirection::kOutput ? output_ : input_;
    }
    const Link& LinkOf(PortDirection direction) const {
        return direction == PortDirection::kOutput ? output_ : input_;
    }
    void Close(PortDirection direction);

    MidiPorts& ports_;
    Link output_;
    Link input_;
};
