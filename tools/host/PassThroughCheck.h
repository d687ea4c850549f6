#pragma once

#include "vst2/VstInterface.h"

#include <string>

// Feeds a known stereo signal through one of the effect's processing callbacks and checks that
// the outputs are exactly what a pass-through effect gives: the inputs (replacing callbacks),
// or what the outputs held plus the inputs (the accumulating callback). Prints one result line.
enum class ProcessMode { kFloat, kDouble, kAccumulate };

// Reads "float", "double" or "accumulate"; false for anything else.
bool ParseProcessMode(const std::string& word, ProcessMode& mode);

// True when the outputs came out as expected and the inputs were left unchanged.
bool CheckPassThrough(vst::AEffect& effect, ProcessMode mode, vst::VstInt32 frames);
