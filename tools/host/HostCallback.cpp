/*
 * Implements the host side of the VST 2 callback. Callback is the static function handed to the
 * module; it forwards each request to the instance stored in activeHost. It answers through
 * Answer, then lets the observer see the request, and prints a trace line if tracing is on. Answer
 * handles a fixed set of audioMaster opcodes, printing automation, edit gestures and outgoing
 * events, and returns 0 for every other opcode. A new HostCallback takes over activeHost; its
 * destructor clears the pointer only if it is still the active one.
 */
#include "HostCallback.h"

#include "HostOutput.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Set by the constructor and cleared by the destructor. While it is null, every callback from the
// module is answered with 0.
HostCallback* activeHost = nullptr;

constexpr vst::VstInt32 kHostVstVersion = 2400;

void CopyText(void* destination, const std::string& text, std::size_t capacity) {
    if (destination == nullptr) return;
    auto* out = static_cast<char*>(destination);
    // Truncates to capacity - 1 characters and terminates whenever a destination is given. For
    // example, with capacity 64, a 70-character text copies 63 characters and then the terminator.
    const std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// Fields of a MIDI event record that a well-formed event leaves at their defaults.
std::string UnusualMidiFields(const vst::VstMidiEvent& event) {
    std::string faults;
    // Collects each non-default field as field=value, separated by commas, for example "flags=1,
    // detune=5". An empty result means the record looks well formed.
    auto note = [&faults](const char* field, int value) {
        faults += std::string(faults.empty() ? "" : ", ") + field + "=" + std::to_string(value);
    };
    if (event.byteSize != static_cast<vst::VstInt32>(sizeof(vst::VstMidiEvent))) note("byteSize", event.byteSize);
    if (event.flags != 0) note("flags", event.flags);
    if (event.noteLength != 0) note("noteLength", event.noteLength);
    if (event.noteOffset != 0) note("noteOffset", event.noteOffset);
    if (event.midiData[3] != 0) note("midiData[3]", event.midiData[3]);
    if (event.detune != 0) note("detune", event.detune);
    if (event.noteOffVelocity != 0) note("noteOffVelocity", event.noteOffVelocity);
    // The two reserved fields are reported as one entry holding their bitwise OR, so a nonzero
    // value in either one shows.
    if (event.reserved1 != 0 || event.reserved2 != 0) note("reserved", event.reserved1 | event.reserved2);
    return faults;
}

}  // namespace

HostCallback::HostCallback(Identity identity) : identity_(std::move(identity)) { activeHost = this; }

HostCallback::~HostCallback() {
    if (activeHost == this) activeHost = nullptr;
}

vst::VstIntPtr HostCallback::Callback(vst::AEffect* /*effect*/, vst::VstInt32 opcode,
                                      vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                      float opt) {
    if (activeHost == nullptr) return 0;
    // The answer is computed before the observer runs. So the observer sees requests that have
    // already been answered and cannot change the reply.
    const vst::VstIntPtr answer = activeHost->Answer(opcode, index, value, ptr, opt);
    if (activeHost->observer_) activeHost->observer_(opcode, index, value, ptr);
    if (activeHost->trace_) {
        std::printf("host call: opcode=%d index=%d value=%s opt=%g -> %s\n", opcode, index,
                    FormatAnswer(value).c_str(), opt, FormatAnswer(answer).c_str());
    }
    return answer;
}

vst::VstIntPtr HostCallback::Answer(vst::VstInt32 opcode, vst::VstInt32 index,
                                    vst::VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
        case vst::audioMasterAutomate:
            // Prints the float argument, where the module passes the parameter's new normalized
            // value, and answers 0.
            std::printf("automate: index=%d value=%.6f\n", index, opt);
            return 0;
        case vst::audioMasterVersion:
            return kHostVstVersion;
        case vst::audioMasterWantMidi:
            return 1;
        case vst::audioMasterProcessEvents:
            if (ptr == nullptr) return 0;
            PrintEvents(*static_cast<const vst::VstEvents*>(ptr));
            return 1;
        case vst::audioMasterSizeWindow:
            // index carries the width and value the height. value goes through FormatAnswer
            // because it is pointer-sized.
            std::printf("size window: %dx%s\n", index, FormatAnswer(value).c_str());
            return 1;
        case vst::audioMasterGetSampleRate:
            // The stored float rate is truncated to an integer; for example, 44100.0 answers
            // 44100.
            return static_cast<vst::VstIntPtr>(sampleRate_);
        case vst::audioMasterGetBlockSize:
            return blockSize_;
        case vst::audioMasterGetVendorString:
            CopyText(ptr, identity_.vendor, vst::kVendorTextSize);
            // Reports success only when the module gave a buffer to copy into.
            return ptr != nullptr ? 1 : 0;
        case vst::audioMasterGetProductString:
            CopyText(ptr, identity_.product, vst::kProductTextSize);
            return ptr != nullptr ? 1 : 0;
        case vst::audioMasterGetVendorVersion:
            return identity_.vendorVersion;
        case vst::audioMasterUpdateDisplay:
            std::printf("update display\n");
            return 1;
        case vst::audioMasterBeginEdit:
            std::printf("begin edit: index=%d\n", index);
            return 1;
        case vst::audioMasterEndEdit:
            std::printf("end edit: index=%d\n", index);
            return 1;
        default:
            return 0;
    }
}

void HostCallback::PrintEvents(const vst::VstEvents& events) const {
    // The record is declared with two event pointers; a sender may append more.
    vst::VstEvent* const* list = events.events;
    for (vst::VstInt32 i = 0; i < events.numEvents; ++i) {
        const vst::VstEvent* event = list[i];
        // A null entry is reported by its position instead of being dereferenced.
        if (event == nullptr) {
            std::printf("event out: null pointer at %d\n", i);
        } else if (event->type == vst::kVstMidiType) {
            const auto& midi = *reinterpret_cast<const vst::VstMidiEvent*>(event);
            std::printf("MIDI out: delta=%d %s\n", midi.deltaFrames, HexBytes(midi.midiData, 3).c_str());
            const std::string unusual = UnusualMidiFields(midi);
            if (!unusual.empty()) std::printf("MIDI out: unusual record: %s\n", unusual.c_str());
        } else if (event->type == vst::kVstSysExType) {
            const auto& sysex = *reinterpret_cast<const vst::VstMidiSysexEvent*>(event);
            // A negative count or a missing buffer prints as no bytes instead of being read
            // through.
            const auto count = sysex.dumpBytes > 0 && sysex.sysexDump != nullptr ? sysex.dumpBytes : 0;
            std::printf("SysEx out: delta=%d %s\n", sysex.deltaFrames,
                        HexBytes(sysex.sysexDump, static_cast<std::size_t>(count)).c_str());
        } else {
            std::printf("event out: type=%d\n", event->type);
        }
    }
}
