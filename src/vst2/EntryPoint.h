#pragma once

#include "vst2/VstInterface.h"

// Makes one plugin instance under the process-wide creation lock; null on failure.
vst::AEffect* CreateMorvaneEffect(vst::HostCallback host);

// Makes a change as the editor does, through the instance's editor-change entry point, so
// that the project's host and tests can drive it without a window. A position that is not a
// number changes nothing; others are clamped to 0..1.
void MakeEditorChange(vst::AEffect* effect, int index, double normalized);
