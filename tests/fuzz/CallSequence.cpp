/*
 * Plays a fuzzer input as a host's main-thread calls on one effect instance while
 * AudioThreadCaller processes it on another thread. Run makes the instance only when none is left
 * from earlier inputs, then repeats Step until the input is spent. DispatchOne shapes index,
 * value, ptr and opt by the kOpcodes table, with pointers into ExactBlocks blocks, and checks the
 * answers the interface fixes. Dispatcher calls other than effClose go through Call, which
 * compares the effect record with the copy taken at Begin.
 */
#include "CallSequence.h"

#include "AudioThreadCaller.h"
#include "ByteSource.h"
#include "EditorParentWindow.h"
#include "EventListMaker.h"
#include "SequenceCounts.h"
#include "SequenceHost.h"
#include "SequenceRequire.h"
#include "vst2/EntryPoint.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <thread>

using namespace vst;

namespace {

// What ptr (and for some opcodes value) is to the module, and so what the host passes.
enum class Shape {
    kIgnored,       // nothing: null, or a few bytes the module must not touch
    kTextOut,       // a text buffer of the documented capacity
    kTextIn,        // a zero-terminated text of exactly its length
    kAddressOut,    // room for one address
    kChunkIn,       // value bytes of state
    kEvents,        // an event list
    kPin,           // a pin properties record
    kSpeakersIn,    // value and ptr: speaker arrangements holding only the speakers they count
    kSpeakersOut,   // value and ptr: room for one address each
    kKeyName,       // a MIDI key name record
    kEditorParent,  // an X window id
};

struct OpcodeShape {
    VstInt32 opcode;
    Shape shape;
    std::size_t capacity = 0;
};

// One entry per opcode sent with a known shape; capacity is set only for text outputs and is the
// exact size of the buffer made for them.
constexpr OpcodeShape kOpcodes[] = {
    {effOpen, Shape::kIgnored},
    {effSetProgram, Shape::kIgnored},
    {effGetProgram, Shape::kIgnored},
    {effSetProgramName, Shape::kTextIn},
    {effGetProgramName, Shape::kTextOut, kProgramNameSize},
    {effGetParamLabel, Shape::kTextOut, 32},
    {effGetParamDisplay, Shape::kTextOut, 32},
    {effGetParamName, Shape::kTextOut, 32},
    {effGetVu, Shape::kIgnored},
    {effSetSampleRate, Shape::kIgnored},
    {effSetBlockSize, Shape::kIgnored},
    {effMainsChanged, Shape::kIgnored},
    {effEditGetRect, Shape::kAddressOut},
    {effEditOpen, Shape::kEditorParent},
    {effEditClose, Shape::kIgnored},
    {effEditDraw, Shape::kIgnored},
    {effEditMouse, Shape::kIgnored},
    {effEditKey, Shape::kIgnored},
    {effEditIdle, Shape::kIgnored},
    {effEditTop, Shape::kIgnored},
    {effEditSleep, Shape::kIgnored},
    {effIdentify, Shape::kIgnored},
    {effGetChunk, Shape::kAddressOut},
    {effSetChunk, Shape::kChunkIn},
    {effProcessEvents, Shape::kEvents},
    {effCanBeAutomated, Shape::kIgnored},
    {effString2Parameter, Shape::kTextIn},
    {effGetNumProgramCategories, Shape::kIgnored},
    {effGetProgramNameIndexed, Shape::kTextOut, kProgramNameSize},
    {effGetInputProperties, Shape::kPin},
    {effGetOutputProperties, Shape::kPin},
    {effGetPlugCategory, Shape::kIgnored},
    {effProcessVarIo, Shape::kIgnored},
    {effSetSpeakerArrangement, Shape::kSpeakersIn},
    {effSetBlockSizeAndSampleRate, Shape::kIgnored},
    {effSetBypass, Shape::kIgnored},
    {effGetEffectName, Shape::kTextOut, kEffectNameSize},
    {effGetErrorText, Shape::kIgnored},
    {effGetVendorString, Shape::kTextOut, kVendorTextSize},
    {effGetProductString, Shape::kTextOut, kProductTextSize},
    {effGetVendorVersion, Shape::kIgnored},
    {effVendorSpecific, Shape::kTextOut, 32},
    {effCanDo, Shape::kTextIn},
    {effGetTailSize, Shape::kIgnored},
    {effIdle, Shape::kIgnored},
    {effGetParameterProperties, Shape::kIgnored},
    {effKeysRequired, Shape::kIgnored},
    {effGetVstVersion, Shape::kIgnored},
    {effGetMidiKeyName, Shape::kKeyName},
    {effGetSpeakerArrangement, Shape::kSpeakersOut},
    {effStartProcess, Shape::kIgnored},
    {effStopProcess, Shape::kIgnored},
    {effSetProcessPrecision, Shape::kIgnored},
};

// Past the module's parameters, so that the valid range and its edges are both taken.
constexpr int kParameterRange = 32;

// Texts the module looks for, numbers its parameters read, and their near misses.
constexpr const char* kTexts[] = {
    "receiveVstTimeInfo", "receiveVstEvents", "sendVstMidiEvent", "hasCockosExtensions",
    "hasCockosViewAsConfig", "bypass", "receiveVstTimeInf", "", "0", "0.5", "1", "-1", "127",
    "1e309", "-1e309", "nan", "inf", "  12abc", "0x10", "Off", "On", "Sine", "Saw", "Square",
    "1.#INF", "99999999999999999999999999",
};

// Six draws in ten give an index in 0..31; the rest give -1, the two VstInt32 extremes or any
// 32-bit word.
VstInt32 PickIndex(ByteSource& source) {
    switch (source.Under(10)) {
    case 0: return -1;
    case 1: return std::numeric_limits<VstInt32>::min();
    case 2: return std::numeric_limits<VstInt32>::max();
    case 3: return VstInt32(source.Word());
    default: return source.Under(kParameterRange);
    }
}

// Draws 6..9 give 0..63; the others give -1, the extremes, any 64-bit value, 1 << 40 or 1024.
VstIntPtr PickValue(ByteSource& source) {
    switch (source.Under(10)) {
    case 0: return -1;
    case 1: return std::numeric_limits<VstIntPtr>::min();
    case 2: return std::numeric_limits<VstIntPtr>::max();
    case 3: return VstIntPtr(source.Wide());
    case 4: return VstIntPtr(1) << 40;
    case 5: return 1024;
    default: return source.Under(kParameterRange * 2);
    }
}

float PickOpt(ByteSource& source) {
    constexpr float kChoices[] = {0.0f, 1.0f, 0.5f, -0.0f, -1.0f, 44100.0f, 48000.0f, 192000.0f,
                                  1e30f, std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN()};
    // One draw in four takes any float; otherwise one of the 13 listed values.
    if (source.OneIn(4)) return source.AnyFloat();
    return kChoices[source.Under(int(std::size(kChoices)))];
}

bool Terminated(const char* text, std::size_t capacity) {
    return std::memchr(text, '\0', capacity) != nullptr;
}

}  // namespace

void CallSequence::Run(const std::uint8_t* data, std::size_t size) {
    ByteSource source(data, size);
    // Begin runs only on the first input or after Finish; otherwise the instance the earlier
    // inputs left is used.
    if (!effect_) Begin(source);
    while (!source.Empty()) Step(source);
}

void CallSequence::Finish() {
    // With no bytes every choice reads 0, so OneIn(2) in End holds and an open editor always gets
    // effEditClose.
    ByteSource nothing(nullptr, 0);
    if (effect_) End(nothing);
}

void CallSequence::Begin(ByteSource& source) {
    // The host side is set up from the first byte before the entry point runs, since the effect is
    // made with its callback.
    SequenceHost::Become(source.Byte(), counts_);
    effect_ = CreateMorvaneEffect(SequenceHost::Callback);
    Require(effect_ && effect_->magic == kEffectMagic, "the entry point makes an effect");
    ++counts_.instances;
    record_ = *effect_;
    editorOpen_ = false;
    // effOpen is skipped one time in eight, and also when the input is already spent, since OneIn
    // then reads 0.
    if (!source.OneIn(8)) Call(effOpen, 0, 0, nullptr, 0.0f);
    audio_.Start(effect_, source.Wide());
}

// A host stops processing before it closes; some close the editor first, some do not.
void CallSequence::End(ByteSource& source) {
    // The host window is released first, then the audio thread is stopped, so no process call
    // overlaps effEditClose or effClose.
    if (parent_.IsOpen()) parent_.ReleaseAll();
    audio_.Stop();
    if (editorOpen_ && source.OneIn(2)) Call(effEditClose, 0, 0, nullptr, 0.0f);
    // effClose goes straight to the dispatcher rather than through Call, which would read the
    // record's fields after the close.
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    ++counts_.dispatcherCalls;
    effect_ = nullptr;
    blocks_.Clear();
}

void CallSequence::Step(ByteSource& source) {
    // Of 32 draws: 0..21 dispatch, 22..24 set and 25..26 get a parameter, 27..29 send input, 30
    // idles the editor, 31 takes a rare event. The draw spends a byte while any remain, so Run's
    // loop ends.
    const int step = source.Under(32);
    if (step < 22) DispatchOne(source);
    else if (step < 25) SetParameter(source);
    else if (step < 27) GetParameter(source);
    else if (step < 30) Input(source);
    else if (step < 31) Call(effEditIdle, 0, 0, nullptr, 0.0f);
    else Rare(source);
    blocks_.Clear();
}

VstIntPtr CallSequence::Call(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    const VstIntPtr answer = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    ++counts_.dispatcherCalls;
    // Checked after every call made through here, unknown opcodes included.
    Require(effect_->magic == record_.magic && effect_->dispatcher == record_.dispatcher &&
                effect_->processReplacing == record_.processReplacing &&
                effect_->uniqueID == record_.uniqueID && effect_->object == record_.object,
            "the record's fixed fields stay");
    if (opcode == effEditIdle && parent_.IsOpen()) parent_.Pump();
    return answer;
}

void CallSequence::DispatchOne(ByteSource& source) {
    if (source.OneIn(40)) {
        // An opcode this module does not know, past the known ones or below zero.
        VstInt32 opcode = VstInt32(source.Word());
        // Words 0..127 are lifted by 128, so 5 becomes 133; negative words and those of 128 or
        // more are kept.
        if (opcode >= 0 && opcode < 128) opcode += 128;
        std::uint8_t* few = blocks_.Make(std::size_t(source.Under(16)));
        Require(Call(opcode, PickIndex(source), PickValue(source), source.OneIn(2) ? few : nullptr,
                     PickOpt(source)) == 0,
                "unknown opcodes answer 0");
        return;
    }
    const OpcodeShape& call = kOpcodes[source.Under(int(std::size(kOpcodes)))];
    VstInt32 index = PickIndex(source);
    VstIntPtr value = PickValue(source);
    const float opt = PickOpt(source);
    // Drawn for every shape; kSpeakersIn and kEditorParent ignore it, and kSpeakersOut applies it
    // to ptr only.
    const bool null = source.OneIn(6);
    void* ptr = nullptr;
    switch (call.shape) {
    case Shape::kIgnored:
        if (!null) ptr = blocks_.Make(std::size_t(source.Under(16)));
        break;
    case Shape::kTextOut:
        // Half of the effVendorSpecific calls take index 7 or 8 in place of the drawn index.
        if (call.opcode == effVendorSpecific && source.OneIn(2)) index = 7 + source.Under(2);
        if (!null) ptr = blocks_.Make(call.capacity);
        break;
    case Shape::kTextIn:
        if (!null) {
            // Three in four take a listed text as it is; the rest are 0..299 bytes of 1..255, so
            // the only terminator is the last byte.
            const bool known = !source.OneIn(4);
            const char* text = kTexts[source.Under(int(std::size(kTexts)))];
            const std::size_t length = known ? std::strlen(text) : std::size_t(source.Under(300));
            auto* copy = reinterpret_cast<char*>(blocks_.Make(length + 1));
            for (std::size_t i = 0; i < length; ++i) {
                copy[i] = known ? text[i] : char(1 + source.Under(255));
            }
            copy[length] = '\0';
            ptr = copy;
        }
        break;
    case Shape::kAddressOut:
        if (!null) ptr = blocks_.Make(sizeof(void*), 0);
        break;
    case Shape::kChunkIn: {
        // Sizes the module must refuse before it reads, or exactly the bytes there are.
        const int how = source.Under(8);
        // how 0 allows up to 3999 bytes, any other up to 159; how 1 replaces this length below.
        std::size_t length = std::size_t(source.Under(how == 0 ? 4000 : 160));
        std::uint8_t* bytes = nullptr;
        if (how == 1) {
            void* stored = nullptr;
            // how 1 starts from the module's own chunk, got by a nested effGetChunk with index 0
            // or 1.
            const VstIntPtr size = Call(effGetChunk, source.Under(2), 0, &stored, 0.0f);
            Require(size >= 0 && (size == 0 || stored), "a chunk answered is there");
            // Drops 0..7 bytes off the end, never below zero: size 100 with a draw of 3 gives 97,
            // size 5 with a draw of 7 gives 0.
            length = std::size_t(size) - std::min<std::size_t>(std::size_t(size), std::size_t(source.Under(8)));
            bytes = blocks_.Make(length);
            if (length) std::memcpy(bytes, stored, length);
            if (length && source.OneIn(2)) bytes[source.Under(int(length))] ^= source.Byte();
        } else {
            bytes = blocks_.Make(length);
            for (std::size_t i = 0; i < length && !source.Empty(); ++i) bytes[i] = source.Byte();
        }
        // how 2 gives -1..-100, how 3 gives 65 << 20 = 68157440 plus 0..99, and the rest give the
        // block's own length.
        value = how == 2 ? -VstIntPtr(1 + source.Under(100))
                : how == 3 ? (VstIntPtr(65) << 20) + source.Under(100)
                : VstIntPtr(length);
        ptr = null ? nullptr : bytes;
        if (!source.OneIn(8)) index = source.Under(2);
        break;
    }
    case Shape::kEvents: {
        // The list comes from its own generator seeded by eight input bytes, so its shape costs
        // the input only those bytes.
        std::mt19937_64 random(source.Wide());
        int slots = 0;
        ptr = null ? nullptr : EventListMaker(blocks_).Make(random, slots);
        break;
    }
    case Shape::kPin:
        if (!null) ptr = blocks_.Make(sizeof(VstPinProperties));
        break;
    case Shape::kSpeakersIn: {
        // Called twice, once for value and once for ptr, each null one time in five.
        const auto arrangement = [&]() -> VstSpeakerArrangement* {
            if (source.OneIn(5)) return nullptr;
            // Usually -1..8 channels, one in four any 32-bit count.
            const VstInt32 channels = source.OneIn(4) ? VstInt32(source.Word()) : source.Under(10) - 1;
            // Room is for at most 8 speakers: -1 gives none, a count of 1000 still gets 8.
            const std::size_t speakers = std::size_t(std::clamp(channels, 0, 8));
            auto* record = blocks_.MakeOf<VstSpeakerArrangement>(8 + sizeof(VstSpeakerProperties) * speakers);
            record->type = source.Under(4) - 2;
            record->numChannels = channels;
            return record;
        };
        value = VstIntPtr(arrangement());
        ptr = arrangement();
        break;
    }
    case Shape::kSpeakersOut:
        value = source.OneIn(5) ? 0 : VstIntPtr(blocks_.Make(sizeof(void*), 0));
        if (!null) ptr = blocks_.Make(sizeof(void*), 0);
        break;
    case Shape::kKeyName:
        if (!null) {
            auto* key = blocks_.MakeOf<MidiKeyName>(sizeof(MidiKeyName));
            key->thisProgramIndex = PickIndex(source);
            key->thisKeyNumber = source.OneIn(3) ? PickIndex(source) : source.Under(128);
            ptr = key;
        }
        break;
    case Shape::kEditorParent:
        // OpenEditor makes its own call and bookkeeping, so the answer checks below are skipped.
        OpenEditor(source);
        return;
    }
    const VstIntPtr answer = Call(call.opcode, index, value, ptr, opt);

    // What the interface fixes about the answer.
    if (call.opcode == effEditClose) editorOpen_ = false;
    if (call.opcode == effGetVstVersion) Require(answer == 2400, "effGetVstVersion answers 2400");
    if (call.shape == Shape::kTextOut && ptr) {
        const auto* text = static_cast<const std::uint8_t*>(ptr);
        Require(text[0] == 0xCD || Terminated(static_cast<const char*>(ptr), call.capacity),
                "a text written fits its buffer with its end");
    }
    if (call.opcode == effGetChunk && ptr && answer > 0) {
        // ptr holds the address the module wrote; each of the answer's bytes is read, and the
        // volatile sum keeps those reads from being dropped.
        const auto* chunk = *static_cast<const std::uint8_t* const*>(ptr);
        Require(chunk != nullptr, "a chunk answered is there");
        volatile std::uint8_t sum = 0;
        for (VstIntPtr i = 0; i < answer; ++i) sum = sum + chunk[i];  // every byte it counts is there
    }
    if (call.opcode == effEditGetRect && ptr && answer == 1) {
        const ERect* rect = *static_cast<ERect* const*>(ptr);
        Require(rect && rect->right > rect->left && rect->bottom > rect->top,
                "the editor has a size");
    }
    if (call.shape == Shape::kPin && ptr && answer == 1) {
        Require(Terminated(static_cast<const VstPinProperties*>(ptr)->label, 64),
                "a pin's label ends within it");
    }
    if (call.shape == Shape::kKeyName && ptr) {
        Require(Terminated(static_cast<const MidiKeyName*>(ptr)->keyName, 64),
                "a key name ends within it");
    }
    if (call.shape == Shape::kSpeakersOut) {
        // Both value and ptr are checked, each only when the host gave it; the module must have
        // written a record of 0..8 channels.
        for (void* slot : {reinterpret_cast<void*>(value), ptr}) {
            if (!slot) continue;
            const auto* arrangement = *static_cast<VstSpeakerArrangement* const*>(slot);
            Require(arrangement && arrangement->numChannels >= 0 && arrangement->numChannels <= 8,
                    "the module's speaker arrangements are whole");
        }
    }
}

// The host's window, no window, or a window that is gone.
void CallSequence::OpenEditor(ByteSource& source) {
    // With the window open, draws 0..2 pass the parent, 3 a window that is gone and 4 null; with
    // it closed, always null.
    const int which = parent_.IsOpen() ? source.Under(5) : 4;
    void* window = which < 3 ? parent_.Parent() : which == 3 ? parent_.GoneWindow() : nullptr;
    const VstIntPtr answer = Call(effEditOpen, PickIndex(source), PickValue(source), window, PickOpt(source));
    if (answer == 1) {
        // A yes is accepted only for the live parent, never for null or a gone window.
        Require(window == parent_.Parent(), "an editor opens only in a window that is there");
        editorOpen_ = true;
        ++counts_.editorOpens;
    } else {
        ++counts_.editorOpenRefusals;
    }
}

void CallSequence::SetParameter(ByteSource& source) {
    // One in three an opt-like value, NaN and infinities included; otherwise a byte over 255, so
    // 128 gives about 0.502.
    const float value = source.OneIn(3) ? PickOpt(source) : float(source.Byte()) / 255.0f;
    effect_->setParameter(effect_, PickIndex(source), value);
    ++counts_.parameterCalls;
}

void CallSequence::GetParameter(ByteSource& source) {
    const float value = effect_->getParameter(effect_, PickIndex(source));
    ++counts_.parameterCalls;
    // Must hold for every index PickIndex gives, including -1 and the VstInt32 extremes.
    Require(std::isfinite(value) && value >= 0.0f && value <= 1.0f, "getParameter answers 0..1");
}

void CallSequence::Input(ByteSource& source) {
    // Input is sent only while both the editor and the host window are open.
    if (!editorOpen_ || !parent_.IsOpen()) return;
    for (int burst = 1 + source.Under(8); burst > 0; --burst) {
        parent_.Input(source);
        ++counts_.inputEvents;
    }
}

void CallSequence::Rare(ByteSource& source) {
    switch (source.Under(4)) {
    case 0:  // the instance closed and a new one made
        // End and Begin draw from the same source, so a spent input closes the editor and skips
        // effOpen on the new instance.
        End(source);
        Begin(source);
        break;
    case 1:  // the host's window destroyed under an open editor, without effEditClose
        if (!parent_.IsOpen()) break;
        parent_.Replace();
        counts_.parentsLost += editorOpen_;
        break;
    case 2:  // the editor's own thread gets time to work through what it was sent
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + source.Under(20)));
        break;
    default:
        // effOpen again, on an instance that may already be open.
        Call(effOpen, 0, 0, nullptr, 0.0f);
        break;
    }
}
