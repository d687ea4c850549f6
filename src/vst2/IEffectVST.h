#pragma once

#include "vst2/DeferredMidiQueue.h"
#include "vst2/IEffectBase.h"
#include "core/MidiHandOverQueue.h"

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
//
// Threads and locks: the dispatcher and the parameter callbacks take the instance lock (the
// editor's open and close excepted, see VstDispatcher); the audio thread's calls
// (processing, effProcessEvents) never wait for it. They pass audio and MIDI through without
// it, take the editor's MIDI from a lock-free queue, and only try the lock for following the
// instrument: when another thread holds it, that waits for the next processing call.
class IEffectVST : public IEffectBase {
public:
    IEffectVST(const EffectConfig& config, HostCallbackPointer host);
    ~IEffectVST() override;

    vst::AEffect* Effect();

    void ReportParameterToHost(int index, double normalized) override;
    void NotifyHostOfProgramChange() override;
    void InitForHost() override;
    // Editor thread, or the host's user-interface thread while the editor opens. The host
    // hears of the new size on its own thread: when the editor runs on a thread of its own
    // (X11), the request waits for the host's next effEditIdle.
    void ResizeEditorWindow(int width, int height) override;
    // Audio thread (MIDI through), or any other thread with the lock held. In a host that
    // takes events only while processing, a message waits for the next processing call
    // instead: MIDI through in the audio thread's own queue (false when it is full and
    // refused the message), any other message in the hand-over queue, for which a full
    // queue makes the sending thread wait (never the audio thread).
    bool SendMidiMessage(const IMidiMessage& message) override;

    // Host's threads, with the lock held by the caller: one dispatcher request (not the
    // audio thread's effProcessEvents, nor the editor's open and close).
    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                           void* ptr, float opt);
    // Audio thread, without the lock: effProcessEvents.
    std::intptr_t ProcessEvents(const void* events);
    // Host's threads: the parameter callbacks; both take the lock. (The host is told of no
    // parameters, so no host automates them from its audio thread.)
    void SetParameterFromHost(int index, float value);
    float GetParameterForHost(int index);
    // Any thread.
    std::intptr_t CallHost(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                           void* ptr, float opt);

    // Audio thread, without the lock: a processing call of `frames` frames begins. What the
    // instance could not follow earlier is followed now if the lock is free; in a host that
    // takes events only while processing, the MIDI held for this call goes out first.
    void BeginProcessing(int frames);
    // Audio thread: counts the audio thread's calls running in the instance, which effClose
    // waits for.
    void EnterAudioCall() { audioCalls_.fetch_add(1, std::memory_order_acq_rel); }
    void LeaveAudioCall() { audioCalls_.fetch_sub(1, std::memory_order_acq_rel); }
    // Host's thread in effClose: waits until no call of the audio thread runs.
    void WaitForAudioCalls() const;
    // Any thread: true once the host is known to drop events sent outside processing.
    bool DefersMidi() const { return defersMidi_; }
    // Audio thread, or any thread while no processing call runs: the MIDI waiting for the
    // next processing call, and the part of it the other threads handed over.
    const DeferredMidiQueue& DeferredMidi() const { return deferredMidi_; }
    const MidiHandOverQueue& HandedOverMidi() const { return handOver_; }

protected:
    void EditorSizeChanged(int width, int height) override;

private:
    std::intptr_t GetChunk(bool isProgram, void** data);
    std::intptr_t SetChunk(bool isProgram, const void* data, std::intptr_t size);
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
    void HandOverToAudioThread(const IMidiMessage& message);
    void TakeHandedOverMidi();

    HostCallbackPointer host_;
    std::unique_ptr<VstRecords> records_;
    StateChunk programChunk_;
    StateChunk bankChunk_;
    bool identified_ = false;
    DeferredMidiQueue deferredMidi_;  // the audio thread's own
    MidiHandOverQueue handOver_;
    std::atomic<bool> defersMidi_{false};
    // The audio thread while it passes the host's events through, so that what it sends
    // then keeps their offsets; no thread otherwise.
    std::atomic<std::thread::id> passingThrough_{};
    std::atomic<int> audioCalls_{0};
    std::thread::id editorHostThread_;  // the thread that opened the editor
    bool sizeRequestWaiting_ = false;
    int waitingWidth_ = 0;
    int waitingHeight_ = 0;
};
