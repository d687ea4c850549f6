#pragma once

#include "core/MidiHandOverQueue.h"
#include "editor/IEffectBase.h"
#include "vst2/DeferredMidiQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vst {
struct AEffect;
}

struct VstRecords;

// The fixed identity and channel layout of a plugin, given at construction.
struct EffectConfig {
    const char* effectName = "";
    // Answered for the effect name when the full name does not fit the 31 characters a host
    // takes; empty: the full name, cut.
    const char* shortEffectName = "";
    const char* productText = "";
    const char* vendorText = "";
    std::int32_t uniqueId = 0;
    std::int32_t version = 0;
    const char* channelIO = "";
    bool isInstrument = false;
    bool doesMidi = false;
    bool stateAsChunks = false;
};

struct ChannelIOPair {
    std::int32_t inputs = 0;
    std::int32_t outputs = 0;
};

// One input or output channel. A channel that is not connected reads silence from and writes
// to its scratch buffer; the scratch buffer also holds converted samples for single-precision
// processing that does not pass the audio straight through.
struct ChannelRecord {
    bool connected = false;
    std::vector<double> scratch;
    std::string label;
    float* destination = nullptr;  // outputs, single precision: the host's buffer this call
};

// Hook for the host's callback, kept free of the interface's declarations so that what
// includes this header does not see them.
using HostCallbackPointer = std::intptr_t (*)(vst::AEffect*, std::int32_t, std::int32_t,
                                              std::intptr_t, void*, float);

// Adapts the plugin to a VST 2.4 host: owns the effect record, the editor rectangle, the
// speaker arrangements, the channels and the chunk buffers, and answers the dispatcher and the
// parameter and processing callbacks. The core, the lock and the editor are IEffectBase's.
//
// Threads and locks: the dispatcher and the parameter callbacks take the instance lock (the
// editor's open and close excepted, see VstDispatcher); the audio thread's calls
// (processing, effProcessEvents) never wait for it. They pass audio and MIDI through without
// it, take the editor's MIDI from a lock-free queue, and only try the lock for following the
// instrument: when another thread holds it, that waits for the next processing call.
class IEffectVST : public IEffectBase {
public:
    // Frames per piece of a host buffer when the host set a block size of 0.
    static constexpr int kPieceWithoutBlockSize = 256;

    IEffectVST(const EffectConfig& config, HostCallbackPointer host);
    ~IEffectVST() override;

    virtual void Reset() {}
    // Audio thread. Default: input i to output i, other outputs zero-filled.
    virtual void ProcessBlock(double** inputs, double** outputs, int frames);
    virtual void Activate(bool /*on*/) {}
    // Audio thread (MIDI through), or any thread that holds the lock (messages the plugin
    // makes).
    void HandleMidiMessage(const IMidiMessage& message) { SendMidiMessage(message); }
    virtual void HandleSysEx(const ISysExMessage& /*message*/) {}
    virtual bool MidiKeyName(int key, char* text);
    virtual void SetBlockSize(int frames);
    // True when ProcessBlock passes input i to output i unchanged (and silence to outputs
    // without an input): single-precision audio is then copied without conversion.
    virtual bool PassesAudioThrough() const { return false; }
    bool LegalIO(int inputs, int outputs) const;
    // The version as major * 10000 + minor * 100 + patch, as hosts and files see it.
    int DecimalVersion() const;
    // Audio thread, without the lock: the processing entry points. Host buffers of any length
    // are processed in pieces of at most the block size.
    void ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate);
    void ProcessDouble(double** inputs, double** outputs, int frames);
    double SampleRate() const { return sampleRate_; }
    int BlockSize() const { return blockSize_; }
    int HostCode() const { return hostCode_; }
    int HostVersion() const { return hostVersion_; }

    vst::AEffect* Effect();

    void ReportParameterToHost(int index, double normalized) override;
    void NotifyHostOfProgramChange() override;
    void InitForHost();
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
    void LimitToStereo();

    std::vector<ChannelIOPair> ioPairs_;
    std::vector<ChannelRecord> inputs_;
    std::vector<ChannelRecord> outputs_;
    std::vector<double*> inputPointers_;
    std::vector<double*> outputPointers_;
    std::vector<const float*> hostInputs_;  // single precision, passed through: this call's
    std::vector<float*> hostOutputs_;       // host buffers by channel, null when none
    std::int32_t uniqueId_;
    std::int32_t version_;
    double sampleRate_ = 44100.0;
    int blockSize_ = 0;
    int pieceFrames_ = 0;  // frames processed at a time: the block size, or a fixed size
    int latency_ = 0;
    int tailSize_ = 0;
    int hostCode_ = -1;
    int hostVersion_ = 0;
    bool isInstrument_;
    bool doesMidi_;
    bool stateAsChunks_;
    char effectName_[128] = {};
    char shortEffectName_[128] = {};
    char productText_[128] = {};
    char vendorText_[128] = {};

private:
    void ParseChannelIO(const char* text);
    void CreateChannels();
    void AttachSinglePrecision(float** inputs, float** outputs, int offset, int frames);
    void StoreSinglePrecision(int frames, bool accumulate);
    void AttachDoublePrecision(double** inputs, double** outputs, int offset, int frames);
    bool PassSingleThrough(float** inputs, float** outputs, int frames, bool accumulate);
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
