#pragma once

#include "clap/ClapInterface.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The output event list of one process or flush call: copies what the plugin pushes (sysex
// bytes too, which are valid only during the push), checks that times never go back and stay
// inside the block, and prints one line per event: "out 12: midi B0 30 40". Across calls it
// checks the plugin's gestures as a recording host relies on them: no begin of a gesture
// that is open, no end without its begin, none left open when the plugin goes.
class ClapOutputLog {
public:
    // `frames` bounds the times (0 for a flush: every time is accepted). `capacity` is how many
    // pushes succeed before try_push answers false.
    void Begin(std::uint32_t frames, std::size_t capacity);
    const clap::OutputEvents* List() const { return &list_; }
    std::size_t Count() const { return lines_.size(); }
    // Prints the lines and every broken rule; false when a rule was broken.
    bool Print() const;
    // The plugin goes: prints each gesture it left open; false when there was one.
    bool EndSession();

private:
    static bool TryPush(const clap::OutputEvents* list, const clap::EventHeader* event);
    bool Push(const clap::EventHeader& event);
    static std::string Describe(const clap::EventHeader& event);
    void FollowGesture(const clap::EventHeader& event);

    clap::OutputEvents list_{this, &TryPush};
    std::uint32_t frames_ = 0;
    std::size_t capacity_ = 0;
    std::uint32_t lastTime_ = 0;
    std::vector<std::string> lines_;
    std::vector<std::string> broken_;
    std::set<clap::Id> openGestures_;
};
