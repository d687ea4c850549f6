/*
 * Creates plugin instances under one recursive lock for the whole process, and passes editor-style
 * parameter changes to an existing instance.
 */
#include "vst2/EntryPoint.h"

#include "platform/RecursiveLock.h"
#include "vst2/MorvaneController.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
RecursiveLock& CreationLock() {
    static RecursiveLock lock;
    return lock;
}
}  // namespace

vst::AEffect* CreateMorvaneEffect(vst::HostCallback host) {
    LockGuard guard(CreationLock());
    try {
        auto* instance = new MorvaneController(host);
        vst::AEffect* effect = instance->Effect();
        effect->numPrograms = std::max(effect->numPrograms, 1);
        return effect;
    } catch (...) {
        return nullptr;
    }
}

void MakeEditorChange(vst::AEffect* effect, int index, double normalized) {
    if (!effect || !effect->object || !std::isfinite(normalized)) return;
    static_cast<IEffectBase*>(static_cast<IEffectVST*>(effect->object))
        ->SetParameterFromEditor(index, std::clamp(normalized, 0.0, 1.0));
}
