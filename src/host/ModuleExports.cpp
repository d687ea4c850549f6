// The symbols a host looks up in the module.
#include "host/EntryPoint.h"

#if defined(_WIN32)
#define MORVANE_EXPORT extern "C" __declspec(dllexport)
#else
#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MORVANE_EXPORT vst::AEffect* VSTPluginMain(vst::HostCallback host) {
    return CreateMorvaneEffect(host);
}

// Older hosts look for "main"; the name is given by label because a C++ function may not be
// called main.
MORVANE_EXPORT vst::AEffect* LegacyMain(vst::HostCallback host) __asm__("main");
vst::AEffect* LegacyMain(vst::HostCallback host) { return VSTPluginMain(host); }

MORVANE_EXPORT void MorvaneEditorChange(vst::AEffect* effect, int index, double normalized) {
    MakeEditorChange(effect, index, normalized);
}

#if !defined(_WIN32)
#include "host/EditorScriptCommand.h"

// The Linux module has no editor window; the project's host works the editor through a
// scripted one instead (see EditorScriptCommand.h).
MORVANE_EXPORT int MorvaneEditorScript(vst::AEffect* effect, const char* line, char* reply,
                                       int replySize) {
    return RunEditorScriptLine(effect, line, reply, replySize);
}
#endif
