/*
 * Runs one editor script line against a VST instance: it recovers the plugin from the effect
 * record and lets the script open and close the editor through the same dispatcher calls a host
 * makes.
 */
#include "vst2/VstEditorScript.h"

#include "core/IParameter.h"
#include "editor/EditorScriptCommand.h"
#include "vst2/MorvaneController.h"

#include <string>

int RunEditorScriptLine(vst::AEffect* effect, const char* line, char* reply, int replySize) {
    auto* plugin = effect && effect->object
                       ? dynamic_cast<MorvaneController*>(static_cast<IEffectVST*>(effect->object))
                       : nullptr;
    // The reply tells a missing effect, object or line apart from an object of another class.
    // Either way, 0 is returned.
    if (!plugin || !line) {
        const char* answer = !effect || !effect->object || !line ? "no effect"
                                                                 : "not a Morvane Controller";
        if (reply && replySize > 0) CopyText(reply, std::size_t(replySize), answer);
        return 0;
    }
    const EditorScriptWindow window{
        [effect](void* parent) {
            return effect->dispatcher(effect, vst::effEditOpen, 0, 0, parent, 0.0f) != 0;
        },
        [effect] { effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f); }};
    return RunEditorScriptLine(plugin->Graphics(), window, line, reply, replySize);
}
