// The entries that the project's host and its tests use to work the module without a user.
// Only the test build of the module (dist/test/) has them; the module users install exports
// the entry points of ModuleExports.cpp alone.
#include "vst2/EntryPoint.h"

#if defined(_WIN32)
#define MORVANE_EXPORT extern "C" __declspec(dllexport)
#else
#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// A change made in the editor; a position that is not a number is ignored, others are
// clamped to 0..1 (see MakeEditorChange).
MORVANE_EXPORT void MorvaneEditorChange(vst::AEffect* effect, int index, double normalized) {
    MakeEditorChange(effect, index, normalized);
}

#if !defined(_WIN32)
#include "vst2/VstEditorScript.h"

// The Linux module has no editor window; the project's host works the editor through a
// scripted one instead (see editor/EditorScriptCommand.h).
MORVANE_EXPORT int MorvaneEditorScript(vst::AEffect* effect, const char* line, char* reply,
                                       int replySize) {
    return RunEditorScriptLine(effect, line, reply, replySize);
}
#endif
