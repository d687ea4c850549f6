#pragma once

#include "vst2/VstInterface.h"

// The plain C callbacks of the effect record. Each recovers its instance from the record,
// checks it, takes the instance lock and hands off; no exception leaves them.
vst::VstIntPtr VstDispatcher(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                             vst::VstIntPtr value, void* ptr, float opt);
void VstProcess(vst::AEffect* effect, float** inputs, float** outputs, vst::VstInt32 frames);
void VstProcessReplacing(vst::AEffect* effect, float** inputs, float** outputs,
                         vst::VstInt32 frames);
void VstProcessDoubleReplacing(vst::AEffect* effect, double** inputs, double** outputs,
                               vst::VstInt32 frames);
void VstSetParameter(vst::AEffect* effect, vst::VstInt32 index, float value);
float VstGetParameter(vst::AEffect* effect, vst::VstInt32 index);
