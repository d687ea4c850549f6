#pragma once

#include "vst2/VstInterface.h"

// One call of the effect's dispatcher with the arguments a host leaves out set to zero.
inline vst::VstIntPtr Dispatch(vst::AEffect& effect, vst::VstInt32 opcode, vst::VstInt32 index = 0,
                               vst::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect.dispatcher(&effect, opcode, index, value, ptr, opt);
}
