#pragma once

#include "app/PortConnections.h"

#include <chrono>
#include <cstdint>
#include <string>

// What the line below the panel in the application's window says: where the MIDI goes and
// where it comes from, and a light for each direction that is lit for 100 ms after a
// message. Editor thread.
class StatusLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLitFor = std::chrono::milliseconds(100);
    static constexpr auto kReconnectedShownFor = std::chrono::seconds(5);
    static constexpr const char* kNoOutput = "No MIDI output: choose one in Preferences";

    // Takes the state of the connections at `now`; true when what the line shows changed.
    bool Update(const PortConnections& connections, Clock::time_point now);

    const std::string& Text() const { return text_; }
    bool OutputLit() const { return output_.lit; }
    bool InputLit() const { return input_.lit; }
    // Grows with every change of what the line shows.
    std::uint64_t Version() const { return version_; }

private:
    struct Direction {
        std::uint64_t seenMessages = 0;
        Clock::time_point lastMessage;
        bool lit = false;
        int seenReconnections = 0;
        Clock::time_point reconnectedAt;
        bool reconnectedLately = false;
    };
    static bool TakeState(Direction& direction, std::uint64_t messages, int reconnections,
                          Clock::time_point now);
    std::string Describe(const PortConnections& connections, PortDirection which) const;

    Direction output_;
    Direction input_;
    std::string text_;
    std::uint64_t version_ = 0;
};
