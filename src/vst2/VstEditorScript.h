#pragma once

#include "vst2/VstInterface.h"

// The editor script of editor/EditorScriptCommand.h on a VST instance: the editor opens and
// closes through the instance's dispatcher, as a host opens it. 0 with the reason for an
// effect that is not a Morvane Controller. Editor thread.
int RunEditorScriptLine(vst::AEffect* effect, const char* line, char* reply, int replySize);
