/*
 * Adapts the plugin to a VST 2.4 host. The constructor fills the effect record, the channels and
 * the speaker arrangements. `InitForHost` identifies the host from its product text, which decides
 * whether channels are limited to stereo and whether outgoing MIDI is deferred. Deferred MIDI
 * waits in the hand-over and deferred queues until `BeginProcessing` drains it at the start of a
 * processing call. The parameter callbacks and parked editor size requests work under the instance
 * lock.
 */
#include "vst2/IEffectVST.h"

#include "platform/FileSystem.h"
#include "vst2/VstCallbacks.h"
#include "vst2/VstRecords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

using namespace vst;

namespace {

struct HostName {
    const char* substring;
    int code;
};

// Checked in this order; the first substring found in the lower-case product text wins.
constexpr HostName kHostNames[] = {
    {"cubase", 3},      {"reaper", 1},      {"nuendo", 4},
    {"cakewalk", 5},    {"samplitude", 8},  {"fruity", 7},
    {"live", 9},        {"melodyne", 12},   {"vstmanlib", 13},
    {"aulab", 14},      {"garageband", 22}, {"forte", 15},
    {"chainer", 16},    {"audition", 17},   {"orion", 18},
    {"sawstudio", 20},  {"logic", 21},      {"digital", 23},
    {"audiomulch", 25}, {"presonus", 26},   {"vst3plugintesthost", 27},
    {"protools", 2},    {"ardour", 28},     {"openmpt", 30},
    {"renoise", 29},    {"standalone", 24}, {"wavelab", 31},
};

// Hosts that keep the events a plugin sends only while they process it and drop the rest
// without telling, even when they answer that they took them. Ardour is found by its code,
// the others by their product text.
constexpr int kHostCodesTakingEventsOnlyWhileProcessing[] = {28};
constexpr const char* kProductsTakingEventsOnlyWhileProcessing[] = {"carla", "audacity"};

bool TakesEventsOnlyWhileProcessing(int hostCode, const std::string& lowerCaseProduct) {
    for (int code : kHostCodesTakingEventsOnlyWhileProcessing) {
        if (hostCode == code) return true;
    }
    for (const char* product : kProductsTakingEventsOnlyWhileProcessing) {
        if (lowerCaseProduct.find(product) != std::string::npos) return true;
    }
    return false;
}

// Returns the code of the first table entry whose substring occurs in the text, or 0 when none
// does. Because table order decides ties, a product text containing both "digital" and
// "standalone" gets 23, not 24.
int HostCodeOf(const std::string& lowerCaseProduct) {
    for (const HostName& host : kHostNames) {
        if (lowerCaseProduct.find(host.substring) != std::string::npos) return host.code;
    }
    return 0;
}

// A vendor version MMmmpp in decimal becomes 0xMMmmpp.
int HostVersionFromDecimal(std::intptr_t decimal) {
    // Widened to `long long` so the multiplications cannot overflow `int`. Each minor step of 100
    // must become 256, so 156 is added per step, and each major step of 10000 must become 65536,
    // so 55536 is added. For example, 10203 gives 10203 + 2*156 + 1*55536 = 66051 = 0x010203, and
    // the patch digits stay as they are.
    const long long v = decimal;
    return int(v + (v % 10000 / 100) * 156 + (v / 10000) * 55536);
}

void FillSpeakerArrangement(VstSpeakerArrangement& arrangement, int channels) {
    // Zeroed first so every field not set below is 0. More than two channels are declared
    // user-defined.
    std::memset(&arrangement, 0, sizeof arrangement);
    arrangement.numChannels = channels;
    arrangement.type = channels == 0   ? kSpeakerArrEmpty
                       : channels == 1 ? kSpeakerArrMono
                       : channels == 2 ? kSpeakerArrStereo
                                       : kSpeakerArrUserDefined;
}

}  // namespace

IEffectVST::IEffectVST(const EffectConfig& config, HostCallbackPointer host)
    : uniqueId_(config.uniqueId),
      version_(config.version),
      isInstrument_(config.isInstrument),
      doesMidi_(config.doesMidi),
      stateAsChunks_(config.stateAsChunks),
      host_(host),
      records_(std::make_unique<VstRecords>()) {
    CopyText(effectName_, sizeof effectName_, config.effectName);
    CopyText(shortEffectName_, sizeof shortEffectName_, config.shortEffectName);
    CopyText(productText_, sizeof productText_, config.productText);
    CopyText(vendorText_, sizeof vendorText_, config.vendorText);
    // Order matters: the channel I/O text is parsed before the channels are created, and
    // `numInputs` and `numOutputs` below read the sizes only after `CreateChannels`.
    ParseChannelIO(config.channelIO);
    CreateChannels();
    AEffect& effect = records_->effect;
    // Zeroing the whole record leaves every field not assigned here at 0.
    std::memset(&effect, 0, sizeof effect);
    effect.magic = kEffectMagic;
    effect.dispatcher = VstDispatcher;
    effect.process = VstProcess;
    effect.setParameter = VstSetParameter;
    effect.getParameter = VstGetParameter;
    effect.processReplacing = VstProcessReplacing;
    effect.processDoubleReplacing = VstProcessDoubleReplacing;
    effect.numInputs = std::int32_t(inputs_.size());
    effect.numOutputs = std::int32_t(outputs_.size());
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (stateAsChunks_) effect.flags |= effFlagsProgramChunks;
    if (isInstrument_) effect.flags |= effFlagsIsSynth;
    if (LegalIO(1, -1)) effect.flags |= effFlagsCanMono;
    effect.ioRatio = 1.0f;
    // Lets the static callbacks find this instance again through `effect->object`.
    effect.object = this;
    effect.uniqueID = uniqueId_;
    effect.version = DecimalVersion();

    FillSpeakerArrangement(records_->inputArrangement, int(inputs_.size()));
    FillSpeakerArrangement(records_->outputArrangement, int(outputs_.size()));
    // Marks the first min(arranged, size) channels connected; with the arrangements just filled
    // from the channel counts, every channel is connected.
    const auto connect = [](std::vector<ChannelRecord>& channels, int arranged) {
        for (int i = 0; i < std::min(arranged, int(channels.size())); ++i) {
            channels[std::size_t(i)].connected = true;
        }
    };
    connect(inputs_, records_->inputArrangement.numChannels);
    connect(outputs_, records_->outputArrangement.numChannels);
    // Called from the constructor, so this resolves to `IEffectVST`'s own `SetBlockSize`, never a
    // derived override.
    SetBlockSize(1024);
}

IEffectVST::~IEffectVST() = default;

AEffect* IEffectVST::Effect() { return &records_->effect; }

std::intptr_t IEffectVST::CallHost(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                   void* ptr, float opt) {
    // Without a host callback every request answers 0.
    return host_ ? host_(&records_->effect, opcode, index, value, ptr, opt) : 0;
}

// Only parameters the host was told of: it may index its own arrays with the number.
void IEffectVST::ReportParameterToHost(int index, double normalized) {
    if (index < 0 || index >= records_->effect.numParams) return;
    CallHost(audioMasterAutomate, index, 0, nullptr, float(normalized));
}

void IEffectVST::NotifyHostOfProgramChange() {
    CallHost(audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
}

void IEffectVST::EditorSizeChanged(int width, int height) {
    // `ERect` is top, left, bottom, right, so height comes before width. Setting the flag tells
    // the host there is an editor.
    records_->editorRect = ERect{0, 0, std::int16_t(height), std::int16_t(width)};
    records_->effect.flags |= effFlagsHasEditor;
}

void IEffectVST::ResizeEditorWindow(int width, int height) {
    if (!HasEditor()) return;
    IEffectBase::ResizeEditorWindow(width, height);
    // A default thread id means no editor-opening thread was recorded, and the call is treated as
    // being on the host thread.
    const bool onHostThread = editorHostThread_ == std::thread::id() ||
                              editorHostThread_ == std::this_thread::get_id();
    if (onHostThread) {
        CallHost(audioMasterSizeWindow, width, height, nullptr, 0.0f);
        return;
    }
    // Off the host thread the request is only stored; a later request overwrites an earlier one
    // until `SendWaitingSizeRequest` runs.
    LockGuard guard(lock_);
    sizeRequestWaiting_ = true;
    waitingWidth_ = width;
    waitingHeight_ = height;
}

// Host thread, in effEditIdle: only the latest size asked for is sent.
void IEffectVST::SendWaitingSizeRequest() {
    if (!sizeRequestWaiting_) return;
    sizeRequestWaiting_ = false;
    CallHost(audioMasterSizeWindow, waitingWidth_, waitingHeight_, nullptr, 0.0f);
}

bool IEffectVST::SendMidiMessage(const IMidiMessage& message) {
    if (!defersMidi_) return SendToHost(message);
    // MIDI through from the audio thread goes to its own queue so its offsets are kept; any other
    // thread hands the message over.
    if (passingThrough_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        return deferredMidi_.Push(message, true);
    }
    HandOverToAudioThread(message);
    return true;
}

// A full queue means the audio thread has not taken messages for a while: the sender lets go
// of the lock and waits for room, a millisecond at a time. A host that stopped processing
// for good gets no more than this much waiting; the message is then dropped.
void IEffectVST::HandOverToAudioThread(const IMidiMessage& message) {
    constexpr int kLongestWaitMs = 2000;
    for (int waited = 0; !handOver_.TryPush(message); ++waited) {
        if (waited == kLongestWaitMs) return;
        // Releases every level of the recursive lock while sleeping and restores the same depth
        // afterwards, so other threads can take the lock in the meantime.
        const int held = lock_.LeaveEntirely();
        platform::SleepMilliseconds(1);
        lock_.EnterAgain(held);
    }
}

// Taken before anything new joins the audio thread's queue, so that the order of sending
// stays; what does not fit stays handed over.
void IEffectVST::TakeHandedOverMidi() {
    IMidiMessage message;
    // Stops when the audio thread's queue is full; the rest stays in `handOver_` for a later
    // block.
    while (deferredMidi_.Size() < DeferredMidiQueue::kCapacity && handOver_.Pop(message)) {
        deferredMidi_.Push(message, false);
    }
}

void IEffectVST::BeginProcessing(int frames) {
    // Catching up comes first; the handed-over messages then join the queue before the block is
    // laid out, and only the messages due in this block of `frames` are sent.
    CatchUpWithReceivedMidi();
    if (!defersMidi_) return;
    TakeHandedOverMidi();
    deferredMidi_.StartBlock(frames, DeferredMidiQueue::SpacingFrames(sampleRate_));
    IMidiMessage message;
    while (deferredMidi_.PopDue(message)) SendToHost(message);
}

void IEffectVST::WaitForAudioCalls() const {
    while (audioCalls_.load(std::memory_order_acquire) > 0) platform::SleepMilliseconds(1);
}

bool IEffectVST::SendToHost(const IMidiMessage& message) {
    // The event and its list live on the stack and stay valid only for the duration of the host
    // call. The send counts as successful only when the host answers exactly 1.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = message.offset;
    event.midiData[0] = char(message.status);
    event.midiData[1] = char(message.data1);
    event.midiData[2] = char(message.data2);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return CallHost(audioMasterProcessEvents, 0, 0, &events, 0.0f) == 1;
}

void IEffectVST::InitForHost() {
    // Runs once per instance; later calls return at once.
    if (identified_) return;
    identified_ = true;
    // -1 means no host code has been set, so only then is the product text asked for.
    if (hostCode_ == -1) IdentifyHost();
    if (hostCode_ == 15 || hostCode_ == 17 || hostCode_ == 18 || hostCode_ == 20) {
        LimitToStereo();
    }
    // The counts are written again because `LimitToStereo` may have changed the channel vectors.
    records_->effect.numInputs = std::int32_t(inputs_.size());
    records_->effect.numOutputs = std::int32_t(outputs_.size());
    records_->inputArrangement.numChannels = std::int32_t(inputs_.size());
    records_->outputArrangement.numChannels = std::int32_t(outputs_.size());
}

void IEffectVST::IdentifyHost() {
    char product[256] = {};
    CallHost(audioMasterGetProductString, 0, 0, product, 0.0f);
    // Forces termination in case the host filled the whole buffer.
    product[sizeof product - 1] = '\0';
    int version = 0;
    // The vendor version is only asked for when a product text came back; otherwise the version
    // stays 0.
    if (product[0]) {
        version = HostVersionFromDecimal(
            CallHost(audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f));
    }
    std::string lower(product);
    // The cast to `unsigned char` keeps `tolower` defined for bytes above 127.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    hostCode_ = HostCodeOf(lower);
    hostVersion_ = version;
    defersMidi_ = TakesEventsOnlyWhileProcessing(hostCode_, lower);
}

void IEffectVST::SetParameterFromHost(int index, float value) {
    LockGuard guard(lock_);
    // NaN or infinite values are ignored. Finite values are clamped, so 1.5 applies as 1.0 and
    // -0.2 as 0.0.
    if (!IsValidParameter(index) || !std::isfinite(value)) return;
    const double normalized = std::clamp(double(value), 0.0, 1.0);
    Parameter(index).ApplyNormalized(normalized);
    // The editor sees the new value before `ParameterChanged` runs, and the change is marked as
    // coming from the host.
    PostValueToEditor(index, normalized);
    ParameterChanged(index, kChangeFromHost);
}

float IEffectVST::GetParameterForHost(int index) {
    LockGuard guard(lock_);
    // An invalid index reads as 0.
    if (!IsValidParameter(index)) return 0.0f;
    return float(Parameter(index).NormalizedOf(Parameter(index).value));
}
