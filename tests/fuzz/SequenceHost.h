#pragma once

#include "vst2/VstInterface.h"

struct SequenceCounts;

// The host side of a sequence run: answers the module's calls as a host would, under one of
// a few identities that the module treats differently, and checks what the module asks.
// Any thread: the module calls it from the host's, the audio and the editor thread.
class SequenceHost {
public:
    static constexpr int kIdentities = 5;

    // Main thread, between instances: the identity the next instance meets.
    static void Become(int identity, SequenceCounts& counts);
    static vst::VstIntPtr Callback(vst::AEffect* effect, vst::VstInt32 opcode,
                                   vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                   float opt);
};
