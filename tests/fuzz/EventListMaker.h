#pragma once

#include "ExactBlocks.h"
#include "vst2/VstInterface.h"

#include <random>

// Event lists as a careless host sends them: random MIDI (control changes most of all),
// system-exclusive dumps of any length or none, events of kinds the module does not know,
// missing events, and counts below the slots there are or below zero. Every record is
// exactly as long as its kind, and the list holds exactly the slots it has, which may be
// fewer than the two it is declared with.
class EventListMaker {
public:
    explicit EventListMaker(ExactBlocks& blocks) : blocks_(blocks) {}

    // The list, and in `slots` how many events it holds.
    vst::VstEvents* Make(std::mt19937_64& random, int& slots);

private:
    vst::VstEvent* MakeEvent(std::mt19937_64& random);
    vst::VstEvent* MakeSysex(std::mt19937_64& random, vst::VstInt32 delta);

    ExactBlocks& blocks_;
};
