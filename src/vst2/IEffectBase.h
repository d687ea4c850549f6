#pragma once

#include "core/ControllerCore.h"
#include "core/ControllerOutlet.h"
#include "core/IMidiMessage.h"
#include "core/IParameter.h"
#include "editor/ControllerCommandTarget.h"
#include "graphics/EditorLink.h"
#include "graphics/IEditorDelegate.h"
#include "core/GuiLayoutValues.h"
#include "core/StateChunk.h"
#include "platform/RecursiveLock.h"

#include <cstdint>
#include <string>
#include <vector>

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

// What a format adapter of the plugin shares: it owns the controller core, the instance lock
// that it takes around every call into the core, the editor's link, and the channels and
// processing. The core reaches it through the outlet, the editor through the delegate and the
// menu's commands through the command target.
class IEffectBase : public IEditorDelegate,
                    public ControllerOutlet,
                    public ControllerCommandTarget {
public:
    // Frames per piece of a host buffer when the host set a block size of 0.
    static constexpr int kPieceWithoutBlockSize = 256;

    explicit IEffectBase(const EffectConfig& config);
    ~IEffectBase() override;
    IEffectBase(const IEffectBase&) = delete;
    IEffectBase& operator=(const IEffectBase&) = delete;

    virtual void Reset() {}
    // Any thread but the audio thread; takes the lock. Runs after a parameter changed or may
    // have changed: the binding's message goes out when the change calls for it.
    void ParameterChanged(int index, ParamChangeSource source);
    // Audio thread. Default: input i to output i, other outputs zero-filled.
    virtual void ProcessBlock(double** inputs, double** outputs, int frames);
    virtual void EditorOpened() {}
    virtual void EditorClosing() {}
    virtual void Activate(bool /*on*/) {}
    // Audio thread (MIDI through), or any thread that holds the lock (messages the plugin
    // makes).
    void HandleMidiMessage(const IMidiMessage& message) { SendMidiMessage(message); }
    // The thread that reads a MIDI input port: a message from outside arrived, before
    // anything else is done with it. Waits for the lock. A control change from the
    // instrument on the panel's channel moves the setting of its controller.
    void MidiReceived(const IMidiMessage& message);
    // Audio thread: the same without ever waiting. A control change that cannot be followed
    // while another thread holds the lock is kept for CatchUpWithReceivedMidi.
    void MidiReceivedWithoutWaiting(const IMidiMessage& message);
    // Audio thread, at the start of every processing call: what MidiReceivedWithoutWaiting
    // had to keep is done now if the lock is free, or waits for the next call.
    void CatchUpWithReceivedMidi();
    virtual void HandleSysEx(const ISysExMessage& /*message*/) {}
    virtual bool MidiKeyName(int key, char* text);
    // Host's threads; take the lock.
    bool SerializeParams(StateChunk& chunk);
    int UnserializeParams(const StateChunk& chunk, int position);
    // Editor thread (or the test entry standing in for it). The user changed a value in the
    // editor. Returns the parameter's new value (natural units; 0 for an index out of
    // range), which the value texts show; the mailbox brings it too.
    double SetParameterFromEditor(int index, double normalized) override;
    void ReportParameterToHost(int index, double normalized) override = 0;
    virtual void NotifyHostOfProgramChange() = 0;
    // Editor thread: the editor took a new size.
    void ResizeEditorWindow(int width, int height) override;
    virtual void InitForHost() = 0;
    // Construction thread: the editor's controls take every value at once.
    virtual void AttachEditor(IEditorLink* editor);
    // Any thread: sends one message to the host; true when the host took it.
    bool SendMidiMessage(const IMidiMessage& message) override = 0;
    // Any thread with the lock held: every row takes its parameter's value at the editor's
    // next redraw tick.
    void RefreshEditorControls() { core_.RefreshEditorControls(); }
    // Any thread with the lock held: the row of the parameter takes its value (at
    // `position`, or where the value is) at the editor's next redraw tick. The editor itself
    // is only ever touched on its own thread.
    void PostValueToEditor(int index) { core_.PostValueToEditor(index); }
    void PostValueToEditor(int index, double position) { core_.PostValueToEditor(index, position); }
    // Editor thread: the controls take the values posted since the last call. Takes no lock.
    void DeliverPostedValuesToEditor() override;
    // Editor thread, at every tick of the editor's redraw timer before it repaints.
    void EditorTimerTick() override { DeliverPostedValuesToEditor(); }
    // Editor thread; take the lock.
    GuiLayoutValues EditorLayoutValues() override;
    void SetEditorLayoutValues(const GuiLayoutValues& values) override;
    virtual void SetBlockSize(int frames);
    // True when ProcessBlock passes input i to output i unchanged (and silence to outputs
    // without an input): single-precision audio is then copied without conversion.
    virtual bool PassesAudioThrough() const { return false; }

    bool SerializePresets(StateChunk& chunk);
    int UnserializePresets(const StateChunk& chunk, int position);
    void ModifyCurrentPreset(const char* name = nullptr) { core_.ModifyCurrentPreset(name); }
    void SelectProgram(int program) { core_.SelectProgram(program); }
    const char* ProgramName(int program) const { return core_.ProgramName(program); }
    void RenameCurrentProgram(const char* name) { core_.RenameCurrentProgram(name); }

    bool LegalIO(int inputs, int outputs) const;
    // The version as major * 10000 + minor * 100 + patch, as hosts and files see it.
    int DecimalVersion() const;

    // Editor thread. Program files of this instance's parameters; paths are UTF-8. False,
    // with a sentence for the user in `reason` when given, if the file was not written or
    // not taken.
    bool SaveProgramFile(const std::string& path, std::string* reason = nullptr) override;
    bool LoadProgramFile(const std::string& path, std::string* reason = nullptr) override;

    // Audio thread, without the lock: the processing entry points. Host buffers of any length
    // are processed in pieces of at most the block size.
    void ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate);
    void ProcessDouble(double** inputs, double** outputs, int frames);

    // The instance lock: taken briefly by the host's threads and the editor thread, never
    // across a sleep, a file, a window call or a dialog; the audio thread only tries it.
    RecursiveLock& Lock() { return lock_; }
    bool IsValidParameter(int index) const { return core_.IsValidParameter(index); }
    int ParameterCount() const override { return core_.ParameterCount(); }
    IParameter& Parameter(int index) { return core_.Parameter(index); }
    const IParameter& Parameter(int index) const override { return core_.Parameter(index); }
    ControllerCore& Core() { return core_; }
    const ControllerCore& Core() const { return core_; }
    bool HasEditor() const { return hasEditor_; }
    IEditorLink* Editor() const { return editor_; }
    GuiLayoutValues& LayoutValues() { return core_.LayoutValues(); }
    double SampleRate() const { return sampleRate_; }
    int BlockSize() const { return blockSize_; }
    int HostCode() const { return hostCode_; }
    int HostVersion() const { return hostVersion_; }

protected:
    // Marks the instance as having an editor of the given size.
    void SetEditorAvailable(int width, int height);
    virtual void EditorSizeChanged(int width, int height) = 0;
    void LimitToStereo();
    int CurrentProgram() const { return core_.CurrentProgram(); }

    RecursiveLock lock_;
    ControllerCore core_{*this};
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
    bool hasEditor_ = false;
    IEditorLink* editor_ = nullptr;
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
};
