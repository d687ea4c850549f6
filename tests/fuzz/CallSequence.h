#pragma once

#include "ExactBlocks.h"
#include "vst2/VstInterface.h"

#include <cstddef>
#include <cstdint>

class AudioThreadCaller;
class ByteSource;
class EditorParentWindow;
struct SequenceCounts;

// Fuzzer inputs as a host's call sequence on the main thread: an instance made through the
// entry point, kept from one input to the next as a host keeps it, and dispatcher opcodes (known and unknown) and parameter calls with
// sane and insane index, value and opt, and with pointers that are null or point at memory
// of exactly the size the call is documented to use, or shorter where the module reads only
// what the call counts; editor open and close on a real window with XTEST input while it is
// open, the window lost under the editor, the instance closed and made again. Meanwhile
// the audio thread processes and sends events. Answers are checked where the interface fixes
// them.
class CallSequence {
public:
    CallSequence(SequenceCounts& counts, AudioThreadCaller& audio, EditorParentWindow& parent)
        : counts_(counts), audio_(audio), parent_(parent) {}

    ~CallSequence() { Finish(); }
    CallSequence(const CallSequence&) = delete;
    CallSequence& operator=(const CallSequence&) = delete;

    // Main thread: one input's calls, on the instance the inputs before left.
    void Run(const std::uint8_t* data, std::size_t size);
    // Main thread: processing stops, the instance is closed.
    void Finish();

private:
    void Begin(ByteSource& source);
    void End(ByteSource& source);
    void Step(ByteSource& source);
    void DispatchOne(ByteSource& source);
    void SetParameter(ByteSource& source);
    void GetParameter(ByteSource& source);
    void Input(ByteSource& source);
    void Rare(ByteSource& source);
    void OpenEditor(ByteSource& source);
    vst::VstIntPtr Call(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                        void* ptr, float opt);

    SequenceCounts& counts_;
    AudioThreadCaller& audio_;
    EditorParentWindow& parent_;
    vst::AEffect* effect_ = nullptr;
    vst::AEffect record_{};  // the record as made: its fixed fields never change
    bool editorOpen_ = false;
    ExactBlocks blocks_;
};
