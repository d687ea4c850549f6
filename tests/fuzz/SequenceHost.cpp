/*
 * Plays the host side of a VST sequence run through static state, so the plain callback pointer
 * the module gets needs no instance. Become picks one row of kHosts and the counts to bump.
 * Callback reads that row on each call from any thread, counts the call and checks its arguments
 * with Require. It answers the version, product, vendor version, events, automation, window size,
 * sample rate and block size, and 0 to any other opcode.
 */
#include "SequenceHost.h"

#include "SequenceCounts.h"
#include "SequenceRequire.h"

#include <atomic>
#include <cmath>
#include <cstring>

using namespace vst;

namespace {

// One host as the module sees it: its product text, its vendor version and what it answers to
// events sent.
struct Identity {
    const char* product;
    VstIntPtr vendorVersion;
    VstIntPtr eventsAnswer;
};

// A host that takes events any time, two that keep them only while processing, one that
// refuses them, and one that names itself with 255 characters.
constexpr Identity kHosts[SequenceHost::kIdentities] = {
    {"", 0, 1},
    {"Ardour", 80000, 1},
    {"Carla", 20500, 0},
    {"REAPER", 70000, 0},
    {"Cubase xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
     -1, 1},
};

// Atomic because Become runs on the main thread while the audio and editor threads may be inside
// Callback.
std::atomic<int> current{0};
std::atomic<SequenceCounts*> counts{nullptr};

// The module sends what it passes on and what its settings make, one event at a time; what
// it passes on keeps the bytes and the offset it came with.
void ReadEvents(const VstEvents* list) {
    // A null list or a negative count fails the run.
    Require(list && list->numEvents >= 0, "the module sends a sound event list");
    VstEvent* const* events = list->events;
    // Only the declared count is read; each entry must be a full-size MIDI record, so any other
    // kind sent out fails.
    for (VstInt32 i = 0; i < list->numEvents; ++i) {
        const VstEvent* event = events[i];
        Require(event && event->type == kVstMidiType && event->byteSize == sizeof(VstMidiEvent),
                "the module sends MIDI events");
    }
}

}  // namespace

void SequenceHost::Become(int identity, SequenceCounts& sequenceCounts) {
    // The modulo maps a non-negative draw onto a row: 7 becomes 2.
    current = identity % kIdentities;
    counts = &sequenceCounts;
}

VstIntPtr SequenceHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                 VstIntPtr value, void* ptr, float opt) {
    const Identity& identity = kHosts[current.load()];
    // Until the first Become there are no counts, and callbacks go uncounted.
    if (SequenceCounts* sequenceCounts = counts.load()) ++sequenceCounts->hostCallbacks;
    Require(effect != nullptr, "the module names its effect record");
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetProductString:
        Require(ptr != nullptr, "the product text gets a buffer");
        // Copies at most 255 characters and writes a terminator at 255, so the buffer must hold
        // 256 bytes and ends in a null even for the longest name.
        std::strncpy(static_cast<char*>(ptr), identity.product, 255);
        static_cast<char*>(ptr)[255] = '\0';
        return 1;
    case audioMasterGetVendorVersion:
        return identity.vendorVersion;
    case audioMasterWantMidi:
        return 1;
    case audioMasterProcessEvents:
        ReadEvents(static_cast<const VstEvents*>(ptr));
        return identity.eventsAnswer;
    case audioMasterAutomate:
        // The index must name a parameter the effect announced, and the value must be a number in
        // 0..1; NaN fails isfinite.
        Require(index >= 0 && index < effect->numParams, "automation only of announced parameters");
        Require(std::isfinite(opt) && opt >= 0.0f && opt <= 1.0f, "automated values lie in 0..1");
        return 0;
    case audioMasterSizeWindow:
        // Both dimensions, in index and value, must lie in 1..32767.
        Require(index > 0 && value > 0 && index <= 32767 && value <= 32767,
                "the editor asks for a size a window can have");
        return 1;
    case audioMasterGetSampleRate:
        return 48000;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}
