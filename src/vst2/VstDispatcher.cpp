// The dispatcher of a VST instance: one request per opcode, answered with the lock held
// (see VstCallbacks.cpp for the requests that are not).
#include "vst2/IEffectVST.h"
#include "vst2/VstRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vst;

namespace {

// Written as the first two 32-bit words of every chunk GetChunk builds. SetChunk reads them back
// at offsets 0 and 4 to tell this plugin's chunks from bare parameter data.
constexpr VstIntPtr kIdentifyAnswer = 0x4E764566;  // 'NvEf'
constexpr VstIntPtr kVendorSpecificAnswer = 0xBEEF;
constexpr VstIntPtr kCockosAnswer = 0xBEEF0000;
constexpr VstIntPtr kVstVersion = 2400;
constexpr int kParameterTextCapacity = 32;
constexpr std::int32_t kChunkMagic = 0x70666674;
constexpr std::int32_t kChunkVersion = 0x00010000;
// A state this plugin writes is 76 bytes; anything near this size is not one of its chunks.
constexpr VstIntPtr kLargestChunk = VstIntPtr(64) << 20;

// Copies a text into a host buffer, cut to the size the interface documents for it.
VstIntPtr CopyToHost(void* ptr, const char* text, std::size_t capacity) {
    // With no host buffer the answer is 0 and nothing is written. Otherwise it is 1, whatever the
    // text's length.
    if (!ptr) return 0;
    CopyText(static_cast<char*>(ptr), capacity, text);
    return 1;
}

}  // namespace

// Maps each host opcode to a member call and returns that call's answer. Opcodes with no case
// here, such as effClose and effProcessEvents, fall to the default and answer 0 from this switch.
VstIntPtr IEffectVST::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    switch (opcode) {
    case effOpen:
        Open();
        return 0;
    case effSetProgram:
        // ModifyCurrentPreset runs before SelectProgram, so it acts on the program being left
        // rather than the newly selected one.
        ModifyCurrentPreset();
        SelectProgram(int(value));
        return 0;
    case effGetProgram:
        return CurrentProgram();
    case effSetProgramName:
        if (ptr) RenameCurrentProgram(static_cast<const char*>(ptr));
        return 0;
    case effGetProgramName:
        // The result of CopyToHost is dropped: this opcode answers 0 whether or not the host
        // passed a buffer.
        CopyToHost(ptr, ProgramName(CurrentProgram()), kProgramNameSize);
        return 0;
    case effGetParamLabel:
        if (IsValidParameter(index)) {
            CopyToHost(ptr, Parameter(index).DisplayLabel(), kParameterTextCapacity);
        }
        return 0;
    case effGetParamDisplay:
        // ptr is checked first so no text is formatted for a null buffer. The value is formatted
        // into a local kParameterTextSize buffer and then cut to kParameterTextCapacity on the way
        // to the host.
        if (IsValidParameter(index) && ptr) {
            char text[kParameterTextSize];
            Parameter(index).FormatValue(Parameter(index).value, false, true, text);
            CopyToHost(ptr, text, kParameterTextCapacity);
        }
        return 0;
    case effGetParamName:
        if (IsValidParameter(index)) {
            CopyToHost(ptr, Parameter(index).name, kParameterTextCapacity);
        }
        return 0;
    case effSetSampleRate:
        SetSampleRate(opt);
        return 0;
    case effSetBlockSize:
        // Sizes outside 0 to 2^20 frames are clamped. A negative size becomes 0, which
        // SetBlockSize turns into the fixed piece size. Reset follows so that nothing sized for
        // the old block is reused.
        SetBlockSize(int(std::clamp<VstIntPtr>(value, 0, 1 << 20)));
        Reset();
        return 0;
    case effMainsChanged:
        // Reset runs only on switching off (value 0); switching on keeps the running state.
        Activate(value != 0);
        if (value == 0) Reset();
        return 0;
    case effEditGetRect:
        // The host receives a pointer to the rect held in records_, not a copy, so the pointer
        // stays valid after this call returns.
        if (!ptr || !HasEditor()) return 0;
        *static_cast<ERect**>(ptr) = &records_->editorRect;
        return 1;
    case effEditOpen:
        return OpenEditor(ptr);
    case effEditClose:
        return CloseEditor();
    case effEditIdle:
        SendWaitingSizeRequest();
        return 0;
    case effIdentify:
        return kIdentifyAnswer;
    case effGetChunk:
        // A nonzero index selects one program and zero selects the whole bank. ptr receives the
        // address of the chunk's bytes.
        return GetChunk(index != 0, static_cast<void**>(ptr));
    case effSetChunk:
        return SetChunk(index != 0, ptr, value);
    case effCanBeAutomated:
        return 1;
    case effString2Parameter:
        return StringToParameter(index, static_cast<const char*>(ptr));
    case effGetProgramNameIndexed:
        if (!ptr) return 0;
        CopyToHost(ptr, ProgramName(index), kProgramNameSize);
        // Answers 1 only when the copied name is not empty, so an index with no name reads as a
        // failure to the host.
        return static_cast<char*>(ptr)[0] != '\0';
    case effGetInputProperties:
        return PinProperties(true, index, ptr);
    case effGetOutputProperties:
        return PinProperties(false, index, ptr);
    case effGetPlugCategory:
        return isInstrument_ ? kPlugCategSynth : kPlugCategEffect;
    case effSetSpeakerArrangement:
        return SetSpeakerArrangement(value, ptr);
    // With kEffectNameSize at 32, a 40-character name with a nonempty short name answers the short
    // one. A 20-character name, or any name when the short one is empty, answers the full name,
    // cut to the 32-byte capacity.
    case effGetEffectName:
        // A name cut mid-word is no name: the short one stands in when the full one does not fit.
        return CopyToHost(ptr,
                          std::strlen(effectName_) < kEffectNameSize || !shortEffectName_[0]
                              ? effectName_
                              : shortEffectName_,
                          kEffectNameSize);
    case effGetVendorString:
        return CopyToHost(ptr, vendorText_, kVendorTextSize);
    case effGetProductString:
        return CopyToHost(ptr, productText_, kProductTextSize);
    case effGetVendorVersion:
        return DecimalVersion();
    case effVendorSpecific:
        return VendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return CanDo(static_cast<const char*>(ptr));
    case effGetTailSize:
        return tailSize_;
    case effGetVstVersion:
        return kVstVersion;
    case effGetMidiKeyName:
        // keyName is cleared first so a key that MidiKeyName leaves unnamed reads as empty text.
        // The opcode answers 0 either way.
        if (ptr) {
            auto* key = static_cast<vst::MidiKeyName*>(ptr);
            key->keyName[0] = '\0';
            MidiKeyName(key->thisKeyNumber, key->keyName);
        }
        return 0;
    case effGetSpeakerArrangement:
        return GetSpeakerArrangement(value, ptr);
    default:
        return 0;
    }
}

// Each parameter is reported once as restored, after InitForHost, so code reacting to
// ParameterChanged sees the starting values.
void IEffectVST::Open() {
    InitForHost();
    for (int i = 0; i < ParameterCount(); ++i) ParameterChanged(i, kChangeFromRestore);
}

void IEffectVST::SetSampleRate(float rate) {
    sampleRate_ = rate;
    Reset();
}

// The calling thread's id is stored before OpenWindow, so it is set even when opening fails.
// EditorOpened runs only after a window exists.
VstIntPtr IEffectVST::OpenEditor(void* parent) {
    if (!HasEditor() || !editor_) return 0;
    editorHostThread_ = std::this_thread::get_id();
    if (!editor_->OpenWindow(parent)) return 0;
    EditorOpened();
    return 1;
}

// EditorClosing runs before the window closes. The answer is 1 whenever HasEditor holds, even
// without an editor_ object.
VstIntPtr IEffectVST::CloseEditor() {
    if (!HasEditor()) return 0;
    EditorClosing();
    if (editor_) editor_->CloseWindow();
    return 1;
}

// Builds into programChunk_ or bankChunk_, members of the instance, so the pointer given to the
// host stays usable until the next GetChunk or SetChunk of the same kind. The header comes first,
// then the parameters (program) or every preset (bank), the latter after ModifyCurrentPreset has
// run.
VstIntPtr IEffectVST::GetChunk(bool isProgram, void** data) {
    if (!data) return 0;
    StateChunk& chunk = isProgram ? programChunk_ : bankChunk_;
    chunk.Clear();
    chunk.PutInt32(kChunkMagic);
    chunk.PutInt32(kChunkVersion);
    bool ok = true;
    if (isProgram) {
        ok = SerializeParams(chunk);
    } else {
        ModifyCurrentPreset();
        ok = SerializePresets(chunk);
    }
    // A failed or empty serialization answers 0 and leaves *data untouched.
    if (!ok || chunk.Size() == 0) return 0;
    *data = chunk.Data();
    return VstIntPtr(chunk.Size());
}

VstIntPtr IEffectVST::SetChunk(bool isProgram, const void* data, VstIntPtr size) {
    // Negative sizes and sizes above 64 MiB are refused before anything is copied.
    if (!data || size < 0 || size > kLargestChunk) return 0;
    StateChunk& chunk = isProgram ? programChunk_ : bankChunk_;
    chunk.Resize(std::size_t(size));
    if (size > 0) std::memcpy(chunk.Data(), data, std::size_t(size));

    std::int32_t magic = 0;
    std::int32_t version = 0;
    int position = 0;
    // Without the header, position stays 0 and the bytes are read from the start. With it, reading
    // resumes at the position GetInt32 returns after the version word.
    if (chunk.GetInt32(0, magic) >= 0 && magic == kChunkMagic) {
        position = chunk.GetInt32(4, version);
    }
    // Only a bank chunk whose header carries at least kChunkVersion is read as presets. A program
    // chunk, or a bank without the header (version stays 0), goes through UnserializeParams and
    // then ModifyCurrentPreset.
    if (!isProgram && version >= kChunkVersion) {
        position = UnserializePresets(chunk, position);
    } else {
        position = UnserializeParams(chunk, position);
        ModifyCurrentPreset();
    }
    // A negative position means reading failed. The editor controls are refreshed only on success.
    if (position < 0) return 0;
    RefreshEditorControls();
    return 1;
}

// The editor's messages handed over before these events go out before them, as they were
// sent first.
VstIntPtr IEffectVST::ProcessEvents(const void* ptr) {
    if (!ptr) return 0;
    if (defersMidi_) TakeHandedOverMidi();
    // passingThrough_ holds this thread's id while the events are handled. ThroughEnds resets it
    // on every way out of the function, including an exception.
    passingThrough_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    struct ThroughEnds {
        std::atomic<std::thread::id>& through;
        ~ThroughEnds() { through.store(std::thread::id(), std::memory_order_relaxed); }
    } throughEnds{passingThrough_};
    const auto* list = static_cast<const VstEvents*>(ptr);
    // The list is declared with two entries; a host passes as many as it counts.
    VstEvent* const* events = list->events;
    // numEvents bounds the loop, not the declared array size. Null entries are skipped, and types
    // other than MIDI and SysEx are ignored.
    for (VstInt32 i = 0; i < list->numEvents; ++i) {
        const VstEvent* event = events[i];
        if (!event) continue;
        if (event->type == kVstMidiType) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            IMidiMessage message;
            message.offset = midi->deltaFrames;
            // Only the first three bytes are taken. Each char is cast to uint8_t so that bytes
            // above 0x7F keep their value.
            message.status = std::uint8_t(midi->midiData[0]);
            message.data1 = std::uint8_t(midi->midiData[1]);
            message.data2 = std::uint8_t(midi->midiData[2]);
            MidiReceivedWithoutWaiting(message);
            HandleMidiMessage(message);
        } else if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            HandleSysEx(ISysExMessage{sysex->deltaFrames, sysex->dumpBytes,
                                      reinterpret_cast<const std::uint8_t*>(sysex->sysexDump)});
        }
    }
    return 1;
}

// Null text answers 1 and changes nothing. A parameter with value texts accepts only a known text.
// Other parameters are parsed with strtod, where unparsable text gives 0 and an infinite or NaN
// result becomes 0. The stored value is clamped to min..max.
VstIntPtr IEffectVST::StringToParameter(int index, const char* text) {
    if (!IsValidParameter(index)) return 0;
    if (!text) return 1;
    IParameter& parameter = Parameter(index);
    double value = 0.0;
    if (!parameter.valueTexts.empty()) {
        if (!parameter.LookupValueText(text, value)) return 0;
    } else {
        value = std::strtod(text, nullptr);
        if (!std::isfinite(value)) value = 0.0;
    }
    const double position = parameter.NormalizedOf(value);
    parameter.value = std::clamp(value, parameter.min, parameter.max);
    PostValueToEditor(index, position);
    ParameterChanged(index, kChangeFromHost);
    return 1;
}

VstIntPtr IEffectVST::PinProperties(bool isInput, int index, void* ptr) {
    const std::vector<ChannelRecord>& channels = isInput ? inputs_ : outputs_;
    const int count = int(channels.size());
    // The answer is 0 for a null buffer or an index outside the channels of that side.
    if (!ptr || index < 0 || index >= count) return 0;
    auto* properties = static_cast<VstPinProperties*>(ptr);
    properties->flags = kVstPinIsActive;
    // An even index with a following channel is flagged stereo. With 3 channels, pin 0 is stereo,
    // while pins 1 and 2 are only active.
    if (index % 2 == 0 && index < count - 1) properties->flags |= kVstPinIsStereo;
    const std::string& label = channels[std::size_t(index)].label;
    if (!label.empty()) {
        CopyText(properties->label, sizeof properties->label, label.c_str());
    } else {
        // An unlabelled channel is numbered from 1, so output index 2 reads "Output 3".
        std::snprintf(properties->label, sizeof properties->label, "%s %d",
                      isInput ? "Input" : "Output", index + 1);
    }
    return 1;
}

// inputs arrives through the integer value argument and is cast back to a pointer. On each side
// the first numChannels channels, clamped to the channel count, are connected. The rest are
// disconnected and pointed at their scratch buffers: 6 channels with numChannels 2 leave 0–1
// connected and 2–5 on scratch. A null arrangement leaves that side as it was. The answer is
// always 1.
VstIntPtr IEffectVST::SetSpeakerArrangement(VstIntPtr inputs, void* outputs) {
    const auto arrange = [](std::vector<ChannelRecord>& channels, std::vector<double*>& pointers,
                            const VstSpeakerArrangement* arrangement) {
        if (!arrangement) return;
        const int count = int(channels.size());
        const int connected = std::clamp(arrangement->numChannels, 0, count);
        for (int i = 0; i < count; ++i) {
            ChannelRecord& channel = channels[std::size_t(i)];
            channel.connected = i < connected;
            if (!channel.connected) pointers[std::size_t(i)] = channel.scratch.data();
        }
    };
    arrange(inputs_, inputPointers_, reinterpret_cast<const VstSpeakerArrangement*>(inputs));
    arrange(outputs_, outputPointers_, static_cast<const VstSpeakerArrangement*>(outputs));
    return 1;
}

VstIntPtr IEffectVST::GetSpeakerArrangement(VstIntPtr inputs, void* outputs) {
    // Hands out pointers to the arrangements kept in records_, not copies. A null slot is skipped.
    if (inputs) *reinterpret_cast<VstSpeakerArrangement**>(inputs) = &records_->inputArrangement;
    if (outputs) *static_cast<VstSpeakerArrangement**>(outputs) = &records_->outputArrangement;
    return 1;
}

// value is taken as a parameter index and opt as a value to format. Index 7 writes the text of
// opt; index 8 answers kVendorSpecificAnswer for a valid parameter whose kind is not kKindReal.
// Any other index answers 0.
VstIntPtr IEffectVST::VendorSpecific(int index, VstIntPtr value, void* ptr, float opt) {
    const bool validParameter = value >= 0 && value < ParameterCount();
    if (index == 7) {
        if (!ptr) return 0;
        if (validParameter) {
            char text[kParameterTextSize];
            Parameter(int(value)).FormatValue(opt, true, true, text);
            CopyToHost(ptr, text, kParameterTextCapacity);
        }
        // With a buffer but an invalid parameter, this still answers kVendorSpecificAnswer and
        // leaves the buffer as it was.
        return kVendorSpecificAnswer;
    }
    if (index == 8) {
        return validParameter && Parameter(int(value)).kind != kKindReal ? kVendorSpecificAnswer
                                                                          : 0;
    }
    return 0;
}

VstIntPtr IEffectVST::CanDo(const char* text) const {
    if (!text) return 0;
    const auto is = [text](const char* capability) { return std::strcmp(text, capability) == 0; };
    if (is("receiveVstTimeInfo")) return 1;
    // The four MIDI capabilities are granted only when doesMidi_ is set. The two extension strings
    // get kCockosAnswer instead of 1.
    if (doesMidi_ && (is("sendVstEvents") || is("sendVstMidiEvent") || is("receiveVstEvents") ||
                      is("receiveVstMidiEvent"))) {
        return 1;
    }
    if (is("hasCockosExtensions") || is("hasCockosViewAsConfig")) return kCockosAnswer;
    return 0;
}
