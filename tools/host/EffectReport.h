#pragma once

#include "vst2/VstInterface.h"

// Prints what an effect reports about itself: every AEffect field a host reads, then the
// dispatcher's answers to the questions a host asks when it scans and inserts a plugin.
// One "name: value" line each; texts are quoted so an empty one shows.
void PrintEffectReport(vst::AEffect& effect);
