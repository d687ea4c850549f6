#pragma once

#include "ClapThroughEvent.h"
#include "ExactBlocks.h"
#include "clap/ClapInterface.h"

#include <random>
#include <vector>

// Input event lists as a careless CLAP host sends them: raw MIDI (control changes of the
// followed controllers most of all), system exclusive of any length, note events with
// channels, keys and velocities in and out of range, parameter values of announced and
// unknown ids with any double, and the events that must be dropped: note expressions,
// MIDI 2.0, chokes, modulation, transport, gestures, types past the known ones and events of
// other spaces. Every event is exactly as long as its header says, which is sometimes
// shorter than its type; some lie past the block; the list may count more events than it
// gives. Mostly in time order, now and then not.
class ClapEventListMaker {
public:
    explicit ClapEventListMaker(ExactBlocks& blocks) : blocks_(blocks) {}

    // A list for a block of `frames`; in `through`, what must go out in that order (when
    // the list is in time order, which `sorted` tells).
    const clap::InputEvents* Make(std::mt19937_64& random, std::uint32_t frames, std::vector<ClapThroughEvent>& through,
                                  bool& sorted, int& count);

private:
    struct List {
        clap::InputEvents record;
        std::uint32_t declared;
        std::uint32_t count;
        const clap::EventHeader** events;
    };

    clap::EventHeader* MakeEvent(std::mt19937_64& random, std::uint32_t time);
    clap::EventHeader* Allocate(std::mt19937_64& random, std::uint16_t type, std::uint32_t size);
    static void Expect(const clap::EventHeader& event, std::uint32_t frames, std::vector<ClapThroughEvent>& through);
    static std::uint32_t Size(const clap::InputEvents* list);
    static const clap::EventHeader* Get(const clap::InputEvents* list, std::uint32_t index);

    ExactBlocks& blocks_;
};
