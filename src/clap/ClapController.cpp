/*
 * Routes a CLAP host's calls to the panel's core. On the audio thread, Process passes the first
 * audio port through, sends what flush, other threads and the editor left, then walks the block's
 * events in order, releasing paced messages due before each one. Automated values become control
 * changes through the automation table and pacer, and incoming control changes on the panel's
 * channel become host values. Values cross to the core through hostValues_ and the bits of
 * hostValuesWaiting_, taken under the lock on the main thread or when TryEnter succeeds.
 * Main-thread calls cover the editor's gestures, state and the window.
 */
#include "clap/ClapController.h"

#include "clap/ClapStateStreamIo.h"
#include "core/NoteToMidi.h"
#include "core/ProjectStateCodec.h"
#include "core/TimeOrderedRelease.h"
#include "graphics/IControl.h"
#include "graphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t kControlChange = 0xB0;

// Copies the event out of the host's header only when the header claims at least the event's full
// size, so a shorter event is refused instead of read past its end.
template <typename Event>
bool Read(const clap::EventHeader& header, Event& event) {
    if (header.size < sizeof(Event)) return false;
    std::memcpy(&event, &header, sizeof(Event));
    return true;
}

template <typename Sample>
void CopyChannels(Sample* const* in, Sample* const* out, std::uint32_t channels, std::uint32_t frames) {
    for (std::uint32_t c = 0; c < channels; ++c) {
        // A host that leaves out a channel gets nothing written for it.
        if (in[c] != nullptr && out[c] != nullptr && in[c] != out[c]) {
            // In-place buffers, with the same pointer, are skipped above; memmove also copes with
            // buffers that overlap partly.
            std::memmove(out[c], in[c], frames * sizeof(Sample));
        }
    }
}

// Only the first input and output ports pass, over the channels both have; 32-bit buffers are used
// when both have them, else 64-bit, and mixed precisions pass nothing.
void PassAudioThrough(const clap::Process& process) {
    if (process.audioInputsCount < 1 || process.audioOutputsCount < 1) return;
    const clap::AudioBuffer& in = process.audioInputs[0];
    const clap::AudioBuffer& out = process.audioOutputs[0];
    const std::uint32_t channels = std::min(in.channelCount, out.channelCount);
    if (in.data32 != nullptr && out.data32 != nullptr) {
        CopyChannels(in.data32, out.data32, channels, process.framesCount);
    } else if (in.data64 != nullptr && out.data64 != nullptr) {
        CopyChannels(in.data64, out.data64, channels, process.framesCount);
    }
}

}  // namespace

// The automation table and parameter list are built once here from the core's parameters; values_
// starts as a copy of the core's values, taken under the lock as MirrorCoreValues requires.
ClapController::ClapController(const clap::Host* host)
    : host_(host),
      hostMainThread_(host, [this] { RequestMainThread(); }),
      parameterList_(core_.Parameters()),
      automation_(core_.Parameters(), core_.Bindings()) {
    // Of() gets the instance back from the record the host passes to each call.
    record_.pluginData = this;
    {
        LockGuard guard(lock_);
        MirrorCoreValues();
    }
    BuildEditor(nullptr);
}

// The host hears nothing more from an instance it destroys, not even of a gesture that the
// closing editor ends.
ClapController::~ClapController() {
    // Set before DestroyEditor so that RequestFlushUnlessProcessing returns at once when the
    // closing editor ends a gesture.
    destroying_ = true;
    DestroyEditor();
}

// ---- Thread rules ----

void ClapController::Log(std::int32_t severity, const char* text) const {
    // log_ is null before Init and when the host lacks the log extension; the text is then
    // dropped.
    if (log_ != nullptr) log_->log(host_, severity, text);
}

// Only debug builds ask the host; release builds do nothing, and without the thread-check
// extension nothing is reported. Text past 159 characters is cut by snprintf.
void ClapController::CheckMainThread(const char* function, std::int32_t severity) const {
#ifndef NDEBUG
    if (threadCheck_ != nullptr && !threadCheck_->isMainThread(host_)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s called off the main thread", function);
        Log(severity, text);
    }
#else
    (void)function;
    (void)severity;
#endif
}

void ClapController::CheckAudioThread(const char* function) const {
#ifndef NDEBUG
    if (threadCheck_ != nullptr && !threadCheck_->isAudioThread(host_)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s called off the audio thread", function);
        Log(clap::kLogHostMisbehaving, text);
    }
#else
    (void)function;
#endif
}

// ---- Plugin ----

bool ClapController::Init() {
    // Each extension is looked up once and stays null when the host lacks it, which the callers
    // below test before use.
    threadCheck_ = HostExtension<clap::HostThreadCheck>(clap::kExtThreadCheck);
    log_ = HostExtension<clap::HostLog>(clap::kExtLog);
    hostParams_ = HostExtension<clap::HostParams>(clap::kExtParams);
    hostGui_ = HostExtension<clap::HostGui>(clap::kExtGui);
    hostState_ = HostExtension<clap::HostState>(clap::kExtState);
    hostMainThread_.UseHostSupport(HostExtension<clap::HostTimerSupport>(clap::kExtTimerSupport),
                                   HostExtension<clap::HostPosixFdSupport>(clap::kExtPosixFdSupport));
    // The check comes last because it needs threadCheck_ from above.
    CheckMainThread("init");
    return true;
}

bool ClapController::Activate(double sampleRate) {
    CheckMainThread("activate");
    // Both pacers get the sample rate and drop whatever they held from before.
    pacer_.SetSampleRate(sampleRate);
    pacer_.Clear();
    paced_.SetSampleRate(sampleRate);
    paced_.Clear();
    active_ = true;
    return true;
}

void ClapController::Deactivate() {
    CheckMainThread("deactivate");
    active_ = false;
    // processing_ is cleared too, so RequestFlushUnlessProcessing may ask for flushes while
    // inactive.
    processing_ = false;
}

bool ClapController::StartProcessing() {
    CheckAudioThread("start_processing");
    processing_ = true;
    return true;
}

// An edit made while the host still processed reaches it through a flush now.
void ClapController::StopProcessing() {
    CheckAudioThread("stop_processing");
    processing_ = false;
    // Edits made while processing got no flush request. RequestMainThread has OnMainThread ask for
    // one, since requestFlush belongs on the main thread.
    if (edits_.Waiting()) RequestMainThread();
}

void ClapController::Reset() {
    CheckAudioThread("reset");
    // Only the automation pacer is cleared; paced_ keeps what it holds.
    pacer_.Clear();
}

// Reads the audio thread's copy of the channel parameter, with channel 1 when there is none.
// Values are clamped to 1..16, so 0 gives 1 and 17 gives 16.
int ClapController::Channel() const {
    const int index = automation_.ChannelIndex();
    if (index < 0) return 1;
    return std::clamp(int(values_[std::size_t(index)].load(std::memory_order_relaxed)), 1, 16);
}

void ClapController::PushMidi(const clap::OutputEvents* out, const IMidiMessage& message) {
    clap::MidiEvent event{};
    // The message's offset becomes the event's time in the block; the three bytes go to port 0.
    event.header = {sizeof event, std::uint32_t(message.offset), clap::kCoreEventSpaceId, clap::kEventMidi, 0};
    event.portIndex = 0;
    event.data[0] = message.status;
    event.data[1] = message.data1;
    event.data[2] = message.data2;
    out->tryPush(out, &event.header);
}

// A message that did not come from the pacer: the instrument now has that value.
void ClapController::PushKnownMidi(const clap::OutputEvents* out, const IMidiMessage& message) {
    PushMidi(out, message);
    // Example: with Channel() 3, status 0xB2 counts, since 0x2 + 1 is 3, but 0xB3 does not. Only a
    // bound controller tells the pacer its value through Know.
    if ((message.status & 0xF0) == kControlChange && (message.status & 0x0F) + 1 == Channel()) {
        const int index = automation_.ParameterOfController(message.data1);
        if (index >= 0) pacer_.Know(index, message.data2);
    }
}

// Noteid, port, channel and key are -1, so the value applies to the parameter as a whole. It
// returns whether the host's queue took it, which PushEdits hands back to Deliver.
bool ClapController::PushHostValue(const clap::OutputEvents* out, int index, double value, std::uint32_t time) const {
    clap::ParamValueEvent event{};
    event.header = {sizeof event, time, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    event.paramId = clap::Id(index);
    event.noteId = -1;
    event.portIndex = event.channel = event.key = -1;
    event.value = value;
    return out->tryPush(out, &event.header);
}

void ClapController::PushEdits(const clap::OutputEvents* out) {
    // Every begin, value and end that Deliver gives goes out at time 0, in its order; each
    // callback returns whether the host took the event.
    edits_.Deliver([this, out](HostEditGestures::Event event, int index, double value) {
        if (event == HostEditGestures::Event::kValue) return PushHostValue(out, index, value, 0);
        clap::ParamGestureEvent gesture{};
        const auto type = event == HostEditGestures::Event::kBegin ? clap::kEventParamGestureBegin
                                                                   : clap::kEventParamGestureEnd;
        gesture.header = {sizeof gesture, 0, clap::kCoreEventSpaceId, std::uint16_t(type), 0};
        gesture.paramId = clap::Id(index);
        return out->tryPush(out, &gesture.header);
    });
}

// What the editor and the host's other threads sent, and what a flush left, go out at the
// start of the block.
void ClapController::TakeOthersMessages(const clap::OutputEvents* out) {
    // Messages a flush stored go out first, through PushMidi alone, since they already passed
    // pacer_.Change in HandleParamValue.
    for (int i = 0; i < flushedCount_; ++i) PushMidi(out, flushed_[std::size_t(i)]);
    flushedCount_ = 0;
    IMidiMessage message;
    while (handOver_.Pop(message)) {
        // Another thread's message has no place in this block, so it goes at its start.
        message.offset = 0;
        PushKnownMidi(out, message);
    }
}

std::int32_t ClapController::Process(const clap::Process& process) {
    CheckAudioThread("process");
    PassAudioThrough(process);
    const clap::OutputEvents* out = process.outEvents;
    // The relaxed load skips the exchange in most blocks; the exchange lets one block clear the
    // pacer for each setting of the flag.
    if (forgetSentValues_.load(std::memory_order_relaxed) && forgetSentValues_.exchange(false)) pacer_.Clear();
    // A transmission the main thread offered moves into paced_, which ReleaseDue lets out over the
    // blocks.
    transmission_.TakeInto(paced_, 0);
    TakeOthersMessages(out);
    PushEdits(out);
    auto send = [this, out](const IMidiMessage& message) { PushKnownMidi(out, message); };
    const std::uint32_t count = process.inEvents != nullptr ? process.inEvents->size(process.inEvents) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* header = process.inEvents->get(process.inEvents, i);
        // Events with no header, or at or past the block's last frame, are skipped.
        if (header == nullptr || header->time >= process.framesCount) continue;
        // Paced messages due before the event go out first, keeping the output in time order. For
        // example, an event at time 10 first releases everything due by frame 9.
        ReleaseDue(std::int32_t(header->time) - 1, send, pacer_, paced_);
        HandleEvent(*header, out);
    }
    // After the events, everything due within the block goes out: for 256 frames, up to frame 255.
    ReleaseDue(std::int32_t(process.framesCount) - 1, send, pacer_, paced_);
    PublishHostValues();
    pacer_.EndBlock(process.framesCount);
    paced_.EndBlock(process.framesCount);
    // The core takes the host's values on the main thread: the audio thread has no time to
    // lose on a value's texts.
    if (hostValuesWaiting_.load(std::memory_order_acquire) != 0) RequestMainThread();
    CatchUpWithReceivedMidi();
    return clap::kProcessContinue;
}

void ClapController::HandleEvent(const clap::EventHeader& header, const clap::OutputEvents* out) {
    if (header.spaceId != clap::kCoreEventSpaceId) return;
    switch (header.type) {
    case clap::kEventParamValue:
        HandleParamValue(header, out, true);
        break;
    case clap::kEventMidi:
        HandleMidi(header, out);
        break;
    case clap::kEventMidiSysex: {
        clap::MidiSysexEvent sysex;
        // The host's size may exceed the struct copied, so it is set to what is pushed; the event
        // leaves on port 0.
        if (!Read(header, sysex)) break;
        sysex.header.size = sizeof sysex;
        sysex.portIndex = 0;
        out->tryPush(out, &sysex.header);
        break;
    }
    case clap::kEventNoteOn:
    case clap::kEventNoteOff: {
        clap::NoteEvent note;
        if (!Read(header, note)) break;
        const NoteEventFields fields{header.type == clap::kEventNoteOn, std::int32_t(header.time), note.channel,
                                     note.key, note.velocity};
        IMidiMessage message;
        // A note that NoteToMidi refuses is dropped.
        if (NoteToMidi(fields, message)) PushMidi(out, message);
        break;
    }
    default:
        break;
    }
}

// sends is true from Process, which pushes the control change at the event's time, and false from
// Flush, which stores it for the next block.
void ClapController::HandleParamValue(const clap::EventHeader& header, const clap::OutputEvents* out, bool sends) {
    clap::ParamValueEvent event;
    double value = 0.0;
    // An event that Read or SteppedValue refuses changes nothing.
    if (!Read(header, event) || !parameterList_.SteppedValue(event.paramId, event.value, value)) return;
    const int index = int(event.paramId);
    // The arrays hold kMostParameters values, so higher indexes are dropped.
    if (index >= ClapAutomationTable::kMostParameters) return;
    // values_ answers Value(); hostValues_ and the bit wait for the core to take them.
    values_[std::size_t(index)].store(value, std::memory_order_relaxed);
    hostValues_[std::size_t(index)].store(value, std::memory_order_relaxed);
    hostValuesTaken_ |= 1u << index;
    // With the window open, the editor gets the value at once through the core's posted values.
    if (windowOpen_.load(std::memory_order_relaxed)) {
        const IParameter& parameter = Parameter(index);  // its description only, which never changes
        core_.PostedValues().Post(index, parameter.NormalizedOf(value), value);
    }
    // Parameters without a controller send no control change.
    if (automation_.ControllerOf(index) == 0) return;
    const IMidiMessage message = automation_.MessageFor(index, value, Channel(), std::int32_t(header.time));
    // When the pacer's Change refuses the message, nothing is sent or stored.
    if (!pacer_.Change(index, message)) return;
    if (sends) {
        PushMidi(out, message);
    } else if (flushedCount_ < int(flushed_.size())) {
        flushed_[std::size_t(flushedCount_++)] = IMidiMessage{0, message.status, message.data1, message.data2};
    }
}

// Every message passes through; a control change of the instrument on the panel's channel
// also moves its setting, which the host hears as the parameter's value.
void ClapController::HandleMidi(const clap::EventHeader& header, const clap::OutputEvents* out) {
    clap::MidiEvent event;
    if (!Read(header, event)) return;
    const IMidiMessage message{std::int32_t(header.time), event.data[0], event.data[1], event.data[2]};
    PushKnownMidi(out, message);
    // Only control changes on the panel's channel with a bound controller move a setting.
    if (!ControllerCore::IsControlChange(message) || (message.status & 0x0F) + 1 != Channel()) return;
    const int index = automation_.ParameterOfController(message.data1);
    if (index < 0) return;
    const double value = automation_.ValueFor(index, message.data2);
    values_[std::size_t(index)].store(value, std::memory_order_relaxed);
    // The core takes it as the latest value, after any automation earlier in the block.
    hostValues_[std::size_t(index)].store(value, std::memory_order_relaxed);
    hostValuesTaken_ |= 1u << index;
    // The host hears the new value at the time the message had in the block.
    PushHostValue(out, index, value, header.time);
    // The core follows on the channel the host may have just changed.
    const int channelIndex = automation_.ChannelIndex();
    // When this call took the channel parameter, the values are handed over and, if the lock is
    // free at once, applied before MidiReceivedWithoutWaiting sees the message.
    if (channelIndex >= 0 && (hostValuesTaken_ >> channelIndex & 1u) != 0) {
        PublishHostValues();
        TryApplyHostValues();
    }
    MidiReceivedWithoutWaiting(message);
}

void ClapController::PublishHostValues() {
    if (hostValuesTaken_ == 0) return;
    // The release pairs with the acquire in ApplyHostValuesToCore, so the hostValues_ stores made
    // before are seen there. Example: taken bits 0b101 with 0b010 waiting leave 0b111.
    hostValuesWaiting_.fetch_or(hostValuesTaken_, std::memory_order_release);
    hostValuesTaken_ = 0;
}

void ClapController::ApplyHostValuesToCore() {
    // The exchange takes every waiting bit at once; a bit set afterwards waits for the next call.
    const std::uint32_t waiting = hostValuesWaiting_.exchange(0, std::memory_order_acquire);
    for (int index = 0; index < ClapAutomationTable::kMostParameters; ++index) {
        if ((waiting >> index & 1u) == 0 || !IsValidParameter(index)) continue;
        Parameter(index).value = hostValues_[std::size_t(index)].load(std::memory_order_relaxed);
        core_.ParameterChanged(index, kChangeFromHost);
    }
}

// The audio thread never waits here: when the lock is busy, OnMainThread applies the values later.
void ClapController::TryApplyHostValues() {
    if (hostValuesWaiting_.load(std::memory_order_acquire) == 0) return;
    if (!lock_.TryEnter()) {
        RequestMainThread();
        return;
    }
    ApplyHostValuesToCore();
    lock_.Leave();
}

void ClapController::RequestMainThread() {
    // Repeated requests make one host callback until OnMainThread clears the flag; the plain load
    // spares the exchange when one is already asked for.
    if (!callbackRequested_.load() && !callbackRequested_.exchange(true)) host_->requestCallback(host_);
}

void ClapController::OnMainThread() {
    CheckMainThread("on_main_thread");
    // Cleared before the work, so a request made during it asks the host again.
    callbackRequested_ = false;
    // Without the host's timer support the editor's ticks come here too, a hundred times a
    // second: the lock is taken only when the core has values to take.
    if (hostValuesWaiting_.load(std::memory_order_acquire) != 0) {
        LockGuard guard(lock_);
        ApplyHostValuesToCore();
    }
    // A resize is asked for only while the host's editor window exists.
    if (resizeWaiting_.exchange(false) && hostGui_ != nullptr && guiCreated_) {
        hostGui_->requestResize(host_, std::uint32_t(editorWidth_.load()), std::uint32_t(editorHeight_.load()));
    }
    if (rescanValues_.exchange(false) && hostParams_ != nullptr) hostParams_->rescan(host_, clap::kParamRescanValues);
    if (edits_.Waiting()) RequestFlushUnlessProcessing();
    // The editor hears that the host called back, which drives it when there is no timer support.
    if (windowOpen_) Graphics().Services().HostReported(platform::HostReport::kCall);
}

void ClapController::OnTimer(clap::Id id) {
    CheckMainThread("timer_support.on_timer");
    // Only the editor's own timer is passed on, and only while its window is open.
    if (windowOpen_ && hostMainThread_.IsTimer(id)) Graphics().Services().HostReported(platform::HostReport::kTimer);
}

void ClapController::OnFd(int fd, std::uint32_t) {
    CheckMainThread("posix_fd_support.on_fd");
    // Only the descriptor the editor watches is passed on.
    if (windowOpen_ && hostMainThread_.IsWatched(fd)) Graphics().Services().HostReported(platform::HostReport::kReadable);
}

// ---- Params ----

bool ClapController::Value(clap::Id id, double& value) const {
    // Reads the audio thread's copy without the lock, so any thread may ask.
    const int index = parameterList_.IndexOf(id);
    if (index < 0 || index >= ClapAutomationTable::kMostParameters) return false;
    value = values_[std::size_t(index)].load(std::memory_order_relaxed);
    return true;
}

// Never during process. While the host does not process, an automation value's message
// waits for the next block.
void ClapController::Flush(const clap::InputEvents* in, const clap::OutputEvents* out) {
    // While active, flush comes on the audio thread; otherwise on the main thread.
    if (active_) {
        CheckAudioThread("params.flush");
    } else {
        CheckMainThread("params.flush");
    }
    // out may be null, and then the editor's edits keep waiting.
    if (out != nullptr) PushEdits(out);
    const std::uint32_t count = in != nullptr ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* header = in->get(in, i);
        // Flush handles only parameter values; other events are ignored here.
        if (header != nullptr && header->spaceId == clap::kCoreEventSpaceId && header->type == clap::kEventParamValue) {
            HandleParamValue(*header, out, false);
        }
    }
    PublishHostValues();
    TryApplyHostValues();
}

void ClapController::MirrorCoreValues() {
    // Parameters past kMostParameters have no slot in values_.
    for (int index = 0; index < ParameterCount() && index < ClapAutomationTable::kMostParameters; ++index) {
        values_[std::size_t(index)].store(Parameter(index).value, std::memory_order_relaxed);
    }
}

// ---- IEffectBase ----

bool ClapController::IsAnnounced(int index) const {
    // An index counts only below kMostParameters and when the parameter list knows its id.
    return index >= 0 && index < ClapAutomationTable::kMostParameters && parameterList_.IndexOf(clap::Id(index)) >= 0;
}

void ClapController::RequestFlushUnlessProcessing() {
    // While processing, Process delivers the edits itself. During destruction the host is not
    // asked, nor without the params extension.
    if (processing_ || destroying_ || hostParams_ == nullptr) return;
    CheckMainThread("params.request_flush", clap::kLogPluginMisbehaving);
    hostParams_->requestFlush(host_);
}

// Main thread (the editor's): a drag on the parameter's row begins; its values go to the
// host as one gesture.
void ClapController::BeginParameterGesture(int index) {
    if (!IsAnnounced(index)) return;
    // The lock guards edits_ against the audio thread's Deliver.
    LockGuard guard(lock_);
    edits_.Begin(index);
}

void ClapController::EndParameterGesture(int index) {
    if (!IsAnnounced(index)) return;
    {
        LockGuard guard(lock_);
        edits_.End(index);
    }
    // The flush is asked for after the lock is left.
    RequestFlushUnlessProcessing();
}

// The editor's work, which CLAP puts on the main thread.
double ClapController::SetParameterFromEditor(int index, double normalized) {
    CheckMainThread("an edit in the editor", clap::kLogPluginMisbehaving);
    // Only checks the thread, then does the base class's work.
    return IEffectBase::SetParameterFromEditor(index, normalized);
}

void ClapController::RunMenuCommand(int command) {
    CheckMainThread("a menu command", clap::kLogPluginMisbehaving);
    IEffectBase::RunMenuCommand(command);
}

// Main thread (the editor's), with the lock held.
void ClapController::ReportParameterToHost(int index, double) {
    if (!IsAnnounced(index)) return;
    // The normalized argument is not used; the value comes from the core's parameter.
    const double value = Parameter(index).value;
    // Value() answers the new value before the host's flush delivers it.
    values_[std::size_t(index)].store(value, std::memory_order_relaxed);
    edits_.Set(index, value);
    RequestFlushUnlessProcessing();
}

void ClapController::NotifyHostOfProgramChange() {
    {
        LockGuard guard(lock_);
        hostValuesWaiting_ = 0;  // the file's values win over older automation
        MirrorCoreValues();
    }
    // The next block clears the pacer.
    forgetSentValues_ = true;
    // The rescan needs the main thread, so it waits for OnMainThread.
    rescanValues_ = true;
    RequestMainThread();
}

// Any thread but the audio thread, with the lock held: the audio thread sends it at the start
// of its next block.
bool ClapController::SendMidiMessage(const IMidiMessage& message) { return handOver_.TryPush(message); }

void ClapController::OfferTransmission(const Transmission& transmission) {
    // Messages beyond PacedTransmission::kCapacity are not offered.
    const int count = std::min<int>(int(transmission.messages.size()), PacedTransmission::kCapacity);
    transmission_.Offer(transmission.messages.data(), count);
    // The host is asked to process, so a block comes to send them.
    host_->requestProcess(host_);
}

// Main thread (the editor's): the audio thread paces the messages by sample offsets.
void ClapController::TransmitControllerState(bool resetToDefaults) {
    Transmission transmission;
    {
        LockGuard guard(lock_);
        // Host values not yet taken go in first, so the transmission carries them.
        // MirrorCoreValues then copies whatever PrepareTransmission changed.
        ApplyHostValuesToCore();
        transmission = core_.PrepareTransmission(resetToDefaults);
        MirrorCoreValues();
    }
    // Offered outside the lock, since the audio thread takes it without one.
    OfferTransmission(transmission);
    if (resetToDefaults) {
        // After a reset to defaults the host must reread every value.
        rescanValues_ = true;
        RequestMainThread();
    }
}

void ClapController::EditorSizeChanged(int width, int height) {
    editorWidth_ = width;
    editorHeight_ = height;
    // The size is always kept; a resize is asked for only while the host's window is open.
    if (!guiCreated_ || !windowOpen_) return;
    resizeWaiting_ = true;
    RequestMainThread();
}

// ---- State ----

bool ClapController::SaveState(const clap::OStream* stream) {
    CheckMainThread("state.save");
    ProjectState state;
    {
        LockGuard guard(lock_);
        // Automation not yet taken goes into the core first, so the saved values include it.
        ApplyHostValuesToCore();
        for (int i = 0; i < ParameterCount(); ++i) state.values.push_back(Parameter(i).value);
        state.layout = core_.LayoutValues();
    }
    state.transmitOnLoad = transmitOnLoad_;
    StateChunk chunk;
    ProjectStateCodec::Encode(state, chunk);
    return WriteWholeState(stream, chunk);
}

bool ClapController::LoadState(const clap::IStream* stream) {
    CheckMainThread("state.load");
    StateChunk chunk;
    // The state is read whole, up to kLongestState bytes; failures are logged and refused.
    if (!ReadWholeState(stream, ProjectStateCodec::kLongestState, chunk)) {
        Log(clap::kLogWarning, "The state could not be read");
        return false;
    }
    ProjectState state;
    const ProjectStateCodec::Result result = ProjectStateCodec::Decode(chunk, state);
    if (result != ProjectStateCodec::Result::kRead) {
        Log(clap::kLogWarning, ProjectStateCodec::Describe(result));
        return false;
    }
    Transmission transmission;
    {
        LockGuard guard(lock_);
        hostValuesWaiting_ = 0;  // the state's values win over older automation
        for (int i = 0; i < ParameterCount() && i < int(state.values.size()); ++i) {
            IParameter& parameter = Parameter(i);
            // Parameters of kind kKindNone and non-finite stored values are skipped, and those
            // parameters keep their values.
            if (parameter.kind == kKindNone || !std::isfinite(state.values[std::size_t(i)])) continue;
            const double value = std::round(state.values[std::size_t(i)]);
            // Values are rounded, and the default is kept even outside min..max. With min 0 and
            // max 127, 200.4 rounds to 200 and clamps to 127.
            parameter.value = value == parameter.defaultValue ? value : std::clamp(value, parameter.min, parameter.max);
            core_.ParameterChanged(i, kChangeFromRestore);
        }
        core_.LayoutValues() = state.layout;
        MirrorCoreValues();
        RefreshEditorControls();
        // The transmission is prepared under the lock and offered after it is left.
        if (state.transmitOnLoad) transmission = core_.PrepareTransmission(false);
    }
    transmitOnLoad_ = state.transmitOnLoad;
    forgetSentValues_ = true;
    if (state.transmitOnLoad) OfferTransmission(transmission);
    // LoadState runs on the main thread, so the rescan is asked for at once.
    if (hostParams_ != nullptr) hostParams_->rescan(host_, clap::kParamRescanValues);
    return true;
}

// ---- Editor ----

const char* ClapController::WindowApi() {
#ifdef _WIN32
    return clap::kWindowApiWin32;
#else
    return clap::kWindowApiX11;
#endif
}

bool ClapController::GuiCreate(const char* api, bool isFloating) {
    CheckMainThread("gui.create");
    // Only an embedded window of this platform's API is offered, once per gui.destroy, and only
    // with an editor.
    if (api == nullptr || std::strcmp(api, WindowApi()) != 0 || isFloating || guiCreated_ || !HasEditor()) return false;
    guiCreated_ = true;
    return true;
}

// A gesture the editor left open ends with it.
void ClapController::GuiDestroy() {
    CheckMainThread("gui.destroy");
    // EditorClosing comes before the window closes.
    if (windowOpen_ && editor_ != nullptr) {
        EditorClosing();
        editor_->CloseWindow();
    }
    windowOpen_ = false;
    guiCreated_ = false;
    {
        LockGuard guard(lock_);
        // Every open gesture ends under the lock, and its end then waits for a flush.
        edits_.EndAll();
    }
    if (edits_.Waiting()) RequestFlushUnlessProcessing();
}

// Before the window opens, the size it will open at.
bool ClapController::GuiSize(std::uint32_t& width, std::uint32_t& height) {
    CheckMainThread("gui.get_size");
    if (!guiCreated_) return false;
    // Before the window opens, the size comes from GuiResize's opening size; once open, it is the
    // last size the editor reported.
    if (!windowOpen_ && Graphics().GuiResize() != nullptr) {
        int openingWidth = 0;
        int openingHeight = 0;
        Graphics().GuiResize()->OpeningSize(openingWidth, openingHeight);
        editorWidth_ = openingWidth;
        editorHeight_ = openingHeight;
    }
    width = std::uint32_t(editorWidth_.load());
    height = std::uint32_t(editorHeight_.load());
    return true;
}

// The editor owns the scale once the window is open: only a scale given before that is taken.
bool ClapController::GuiSetScale(double scale) {
    CheckMainThread("gui.set_scale");
    constexpr double kLowest = 0.25;
    constexpr double kHighest = 8.0;
    // Scales outside 0.25..8 and non-finite ones are refused.
    if (!guiCreated_ || windowOpen_ || !std::isfinite(scale) || scale < kLowest || scale > kHighest ||
        Graphics().GuiResize() == nullptr) {
        return false;
    }
    Graphics().GuiResize()->SetHostScale(scale);
    return true;
}

// The size follows the user's scale (the corner handle); the host may only confirm it.
bool ClapController::GuiSetSize(std::uint32_t width, std::uint32_t height) {
    CheckMainThread("gui.set_size");
    // Any size but the editor's current one is refused.
    return guiCreated_ && int(width) == editorWidth_.load() && int(height) == editorHeight_.load();
}

bool ClapController::GuiSetParent(const clap::Window* window) {
    CheckMainThread("gui.set_parent");
    if (!guiCreated_ || windowOpen_ || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, WindowApi()) != 0 || editor_ == nullptr) {
        return false;
    }
#ifdef _WIN32
    void* parent = window->win32;
#else
    // The X11 window id is turned into a pointer through uintptr_t.
    void* parent = reinterpret_cast<void*>(std::uintptr_t(window->x11));
#endif
    // The window opens at the size get_size gave, which the host's window has.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    GuiSize(width, height);
    editor_->RebuildSurface(int(width), int(height));
    // The rows show what the host set while no window was open.
    windowOpen_ = true;
    Graphics().Services().ServeOnHostMainThread(&hostMainThread_);
    {
        LockGuard guard(lock_);
        ApplyHostValuesToCore();
        RefreshEditorControls();
    }
    if (!editor_->OpenWindow(parent)) {
        // A window that fails to open leaves the state as before.
        windowOpen_ = false;
        return false;
    }
    EditorOpened();
    return true;
}

bool ClapController::GuiShow() {
    CheckMainThread("gui.show");
    // Both return only whether the window is open.
    return windowOpen_;
}

bool ClapController::GuiHide() {
    CheckMainThread("gui.hide");
    return windowOpen_;
}
