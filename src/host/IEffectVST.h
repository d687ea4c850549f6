#pragma once

#include "host/DeferredMidiQueue.h"
#include "host/IEffectBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace vst {
struct AEffect;
}

struct VstRecords;

// Hook for the host's callback, kept free of the interface's declarations so that the
// controller never sees them.
using HostCallbackPointer = std::intptr_t (*)(vst::AEffect*, std::int32_t, std::int32_t,
                                              std::intptr_t, void*, float);

// Adapts the plugin to a VST 2.4 host: owns the effect record, the editor rectangle, the
// speaker arrangements and the chunk buffers, and answers the dispatcher and the parameter
// and processing callbacks.
class IEffectVST : public IEffectBase {
public:
    IEffectVST(const EffectConfig& config, HostCallbackPointer host);
    ~IEffectVST() override;

    vst::AEffect* Effect();

    void ReportParameterToHost(int index, double normalized) override;
    void NotifyHostOfProgramChange() override;
    void InitForHost() override;
    // Editor thread. The host hears of the new size on its own thread: when the editor runs
    // on a thread of its own (X11), the request waits for the host's next effEditIdle.
    void ResizeEditorWindow(int width, int height) override;
    // Any thread. In a host that takes events only while processing, a message sent outside
    // processing waits for the next processing call instead: true when it was queued, false
    // when the full queue refused it.
    bool SendMidiMessage(const IMidiMessage& message) override;

    // Any thread with the lock held by the caller: one dispatcher request.
    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                           void* ptr, float opt);
    // Host-facing parameter callbacks; both take the lock.
    void SetParameterFromHost(int index, float value);
    float GetParameterForHost(int index);
    std::intptr_t CallHost(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                           void* ptr, float opt);

    // Audio thread with the lock held: a processing call of `frames` frames begins. In a host
    // that takes events only while processing, the MIDI held for it goes out first.
    void BeginProcessing(int frames);
    // Audio thread with the lock held: the processing call ends.
    void EndProcessing() { processing_ = false; }
    // True once the host is known to drop events sent outside processing.
    bool DefersMidi() const { return defersMidi_; }
    // Any thread with the lock held: the MIDI waiting for the next processing call.
    const DeferredMidiQueue& DeferredMidi() const { return deferredMidi_; }

protected:
    void EditorSizeChanged(int width, int height) override;

private:
    std::intptr_t GetChunk(bool isProgram, void** data);
    std::intptr_t SetChunk(bool isProgram, const void* data, std::intptr_t size);
    std::intptr_t ProcessEvents(const void* events);
    std::intptr_t StringToParameter(int index, const char* text);
    std::intptr_t PinProperties(bool isInput, int index, void* properties);
    std::intptr_t SetSpeakerArrangement(std::intptr_t inputs, void* outputs);
    std::intptr_t GetSpeakerArrangement(std::intptr_t inputs, void* outputs);
    std::intptr_t VendorSpecific(int index, std::intptr_t value, void* ptr, float opt);
    std::intptr_t CanDo(const char* text) const;
    std::intptr_t OpenEditor(void* parent);
    std::intptr_t CloseEditor();
    void SendWaitingSizeRequest();
    void Open();
    void SetSampleRate(float rate);
    void IdentifyHost();
    bool SendToHost(const IMidiMessage& message);

    HostCallbackPointer host_;
    std::unique_ptr<VstRecords> records_;
    StateChunk programChunk_;
    StateChunk bankChunk_;
    bool identified_ = false;
    DeferredMidiQueue deferredMidi_;
    std::atomic<bool> defersMidi_{false};
    bool processing_ = false;
    bool passingThrough_ = false;  // while the host's events are handled
    std::thread::id editorHostThread_;  // the thread that opened the editor
    bool sizeRequestWaiting_ = false;
    int waitingWidth_ = 0;
    int waitingHeight_ = 0;
};
