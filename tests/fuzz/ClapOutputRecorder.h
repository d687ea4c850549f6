#pragma once

#include "ClapThroughEvent.h"
#include "clap/ClapInterface.h"

#include <cstdint>
#include <vector>

class ClapParamRanges;

// The output event list of one process or flush call, with room for a chosen number of
// events (try_push answers false past it), and the checks of what the plugin pushed.
class ClapOutputRecorder {
public:
    // Starts a call: the list the plugin gets.
    const clap::OutputEvents* Begin(std::size_t room);
    std::size_t Count() const { return events_.size(); }

    // Every event is whole and of a kind a plugin may send, within the block (`frames`; 0
    // for a flush); values are of announced parameters within their ranges; gestures open
    // and close in turn. `through` went out in its order at its own times, with only the
    // panel's own control changes between, and all in time order; null when the host broke
    // the order of the input, which leaves no order to keep.
    void Check(std::uint32_t frames, const ClapParamRanges& ranges, const std::vector<ClapThroughEvent>* through) const;

private:
    static bool TryPush(const clap::OutputEvents* list, const clap::EventHeader* event);

    clap::OutputEvents record_{this, &TryPush};
    std::vector<std::vector<std::uint8_t>> events_;
    std::size_t room_ = 0;
    bool refused_ = false;
};
