#include "host/VstCallbacks.h"

#include "host/IEffectVST.h"

using namespace vst;

namespace {

IEffectVST* InstanceOf(AEffect* effect) {
    return effect ? static_cast<IEffectVST*>(effect->object) : nullptr;
}

// Marks one processing call of an instance for the life of a scope.
class ProcessingCall {
public:
    ProcessingCall(IEffectVST& instance, VstInt32 frames) : instance_(instance) {
        instance_.BeginProcessing(frames);
    }
    ~ProcessingCall() { instance_.EndProcessing(); }
    ProcessingCall(const ProcessingCall&) = delete;
    ProcessingCall& operator=(const ProcessingCall&) = delete;

private:
    IEffectVST& instance_;
};

// Audio thread. Asks for MIDI on every call, then processes with the lock held.
template <typename Work>
void Process(AEffect* effect, VstInt32 frames, Work&& work) {
    IEffectVST* instance = InstanceOf(effect);
    if (!instance) return;
    try {
        LockGuard guard(instance->Lock());
        instance->CallHost(audioMasterWantMidi, 0, 0, nullptr, 0.0f);
        const ProcessingCall call(*instance, frames);
        work(*instance);
    } catch (...) {
    }
}

}  // namespace

VstIntPtr VstDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                        void* ptr, float opt) {
    IEffectVST* instance = InstanceOf(effect);
    if (!instance) return 0;
    try {
        if (opcode == effClose) {
            // A call still running on another thread holds the lock: it ends before the
            // instance goes.
            { LockGuard wait(instance->Lock()); }
            delete instance;
            return 0;
        }
        LockGuard guard(instance->Lock());
        return instance->Dispatch(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void VstProcess(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    Process(effect, frames, [&](IEffectVST& instance) {
        instance.ProcessSingle(inputs, outputs, frames, true);
    });
}

void VstProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    Process(effect, frames, [&](IEffectVST& instance) {
        instance.ProcessSingle(inputs, outputs, frames, false);
    });
}

void VstProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                               VstInt32 frames) {
    Process(effect, frames,
            [&](IEffectVST& instance) { instance.ProcessDouble(inputs, outputs, frames); });
}

void VstSetParameter(AEffect* effect, VstInt32 index, float value) {
    if (IEffectVST* instance = InstanceOf(effect)) {
        try {
            instance->SetParameterFromHost(index, value);
        } catch (...) {
        }
    }
}

float VstGetParameter(AEffect* effect, VstInt32 index) {
    IEffectVST* instance = InstanceOf(effect);
    return instance ? instance->GetParameterForHost(index) : 0.0f;
}
