#include "vst2/VstCallbacks.h"

#include "vst2/IEffectVST.h"

#include <algorithm>
#include <cstring>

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

// Audio thread. The host's buffers straight through, touching nothing of the instance: what
// a processing call does when another thread holds the instance lock. Channels the record
// does not have, and missing buffers, are left alone; an output without an input is silent.
template <typename Sample>
void PassHostBuffersThrough(const AEffect& effect, Sample** inputs, Sample** outputs,
                            VstInt32 frames, bool accumulate) {
    if (!outputs || frames <= 0) return;
    for (VstInt32 channel = 0; channel < effect.numOutputs; ++channel) {
        Sample* output = outputs[channel];
        const Sample* input =
            inputs && channel < effect.numInputs ? inputs[channel] : nullptr;
        if (!output || output == input) continue;
        if (accumulate) {
            if (!input) continue;
            for (VstInt32 i = 0; i < frames; ++i) output[i] += input[i];
        } else if (input) {
            std::memmove(output, input, sizeof(Sample) * std::size_t(frames));
        } else {
            std::fill(output, output + frames, Sample(0));
        }
    }
}

// Audio thread. Asks for MIDI on every call and never waits for the lock: when it is free,
// processing holds it, so that the host's other calls (the block size, the channels) cannot
// change what processing uses; when another thread holds it, the audio and the MIDI pass
// straight through and what the instance itself would do waits for the next call.
template <typename Sample, typename Work>
void Process(AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 frames,
             bool accumulate, Work&& work) {
    IEffectVST* instance = InstanceOf(effect);
    if (!instance) return;
    try {
        const AudioCall call(*instance);
        instance->CallHost(audioMasterWantMidi, 0, 0, nullptr, 0.0f);
        instance->BeginProcessing(frames);
        if (!instance->Lock().TryEnter()) {
            PassHostBuffersThrough(*effect, inputs, outputs, frames, accumulate);
            return;
        }
        struct Leave {
            RecursiveLock& lock;
            ~Leave() { lock.Leave(); }
        } leave{instance->Lock()};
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
    Process(effect, inputs, outputs, frames, true, [&](IEffectVST& instance) {
        instance.ProcessSingle(inputs, outputs, frames, true);
    });
}

void VstProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    Process(effect, inputs, outputs, frames, false, [&](IEffectVST& instance) {
        instance.ProcessSingle(inputs, outputs, frames, false);
    });
}

void VstProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                               VstInt32 frames) {
    Process(effect, inputs, outputs, frames, false,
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
