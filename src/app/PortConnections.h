#pragma once

#include "app/MidiInputMailbox.h"
#include "app/MidiPorts.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

enum class PortDirection { kOutput, kInput };

// The state of one direction's link to the instrument.
enum class LinkState {
    kNone,       // no port chosen
    kConnected,
    kWaiting,    // the chosen port is not there; it is connected as soon as it is
    kFailed,     // the chosen port could not be opened; choosing it again retries
};

// Something about the ports the user should know; `alert` ones are shown in a message box,
// the others in the status line only.
struct PortNotice {
    std::string text;
    bool alert = false;
};

// The application's link to the instrument: the output and input port the user chose (by
// name, kept even while the port cannot be used), the state of each, and a clear message
// naming the port for every fault. A port that goes away is connected again by itself when
// it comes back, and so are both when a stopped MIDI system runs again. The application's
// own ports are never offered. Editor thread.
class PortConnections {
public:
    // `followedControllers`: the controllers whose latest values the input keeps.
    PortConnections(MidiPorts& ports, const std::vector<int>& followedControllers);
    ~PortConnections();
    PortConnections(const PortConnections&) = delete;
    PortConnections& operator=(const PortConnections&) = delete;

    // Chooses the port by name; an empty name is "None". Empty answer when it is connected
    // (or none was chosen), else the message that says why not.
    std::string Choose(PortDirection direction, const std::string& name);
    const std::string& Chosen(PortDirection direction) const;
    LinkState State(PortDirection direction) const;
    bool IsConnected(PortDirection direction) const {
        return State(direction) == LinkState::kConnected;
    }
    // How often the port was connected again by itself.
    int Reconnections(PortDirection direction) const;
    std::vector<std::string> AvailableNames(PortDirection direction);

    // At every tick: a notice when the MIDI system has just stopped.
    std::vector<PortNotice> NoticeSystemStop();
    bool SystemStopped() const { return systemStopped_; }
    const std::string& SystemName() const { return ports_.SystemName(); }
    // Once a second: connected ports that are no longer listed are closed, waiting ports
    // that are listed again are connected, a stopped system is tried again.
    std::vector<PortNotice> CheckPorts();

    // False when no output is connected or the port refused the message.
    bool Send(const IMidiMessage& message);
    // Messages the output took, and messages that arrived at the input.
    std::uint64_t SentCount() const { return sent_; }
    std::uint64_t ReceivedCount() const { return mailbox_.ArrivedCount(); }
    // The latest value of each followed controller on `channel` since the last call.
    std::vector<IMidiMessage> TakeReceived(int channel);

    static std::string Describe(PortDirection direction, const std::string& name);

private:
    struct Link {
        std::string chosen;
        LinkState state = LinkState::kNone;
        int reconnections = 0;
    };
    Link& LinkOf(PortDirection direction) {
        return direction == PortDirection::kOutput ? output_ : input_;
    }
    const Link& LinkOf(PortDirection direction) const {
        return direction == PortDirection::kOutput ? output_ : input_;
    }
    void Close(PortDirection direction);
    // Opens the chosen port; empty, or why it could not be opened.
    std::string Open(PortDirection direction);

    MidiPorts& ports_;
    MidiInputMailbox mailbox_;
    Link output_;
    Link input_;
    std::atomic<std::uint64_t> sent_{0};
    bool systemStopped_ = false;
};
