#pragma once

#include "vst2/VstInterface.h"

// The interface records an instance hands to its host; their addresses stay fixed for the
// life of the instance.
struct VstRecords {
    vst::AEffect effect;
    vst::ERect editorRect{};
    vst::VstSpeakerArrangement inputArrangement;
    vst::VstSpeakerArrangement outputArrangement;
};
