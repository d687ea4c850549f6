#include "host/VstCallbacks.h"

#include "host/IEffectVST.h"

using namespace vst;

namespace {

IEffectVST* InstanceOf(AEffect* effect) {
    return effect ? static_cast<IEffectVST*>(effect->object) : nullptr;
}

// Marks one call of the audio thread in an instance for the life of a scope.
class AudioCall {
public:
    explicit AudioCall(IEffectVST& instance) : instance_(instance) { instance_.EnterAudioCall(); }
    ~AudioCall() { instance_.LeaveAudioCall(); }
    AudioCall(const AudioCall&) = delete;
    AudioCall& operator=(const AudioCall&) = delete;

private:
    IEffectVST& instance_;
};

// Audio thread. Asks for MIDI on every call, then processes without waiting for the lock:
// what the other threads change while processing runs (parameters, the editor) is not what
// processing reads, and a host changes the block size and the speaker arrangement only
// while it does not process.
template <typename Work>
void Process(AEffect* effect, VstInt32 frames, Work&& work) {
    IEffectVST* instance = InstanceOf(effect);
    if (!instance) return;
    try {
        const AudioCall call(*instance);
        instance->CallHost(audioMasterWantMidi, 0, 0, nullptr, 0.0f);
        instance->BeginProcessing(frames);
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
        switch (opcode) {
        case effClose:
            // A call still running on another thread ends before the instance goes: the
            // host's calls hold the lock, the audio thread's are counted.
            { LockGuard wait(instance->Lock()); }
            instance->WaitForAudioCalls();
            delete instance;
            return 0;
        case effProcessEvents: {
            const AudioCall call(*instance);
            return instance->ProcessEvents(ptr);
        }
        case effEditOpen:
        case effEditClose:
            // Closing waits for the editor's own thread (X11), whose work may need the lock.
            return instance->Dispatch(opcode, index, value, ptr, opt);
        default:
            break;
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
