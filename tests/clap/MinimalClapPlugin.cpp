// The CLAP host's own test plugin: the smallest plugin that uses every path of the host. One
// stepped parameter, "Level" (id 0, 0..127), whose automation sends control change 7 on
// channel 1, paced to one message per millisecond of audio; MIDI and sysex pass through;
// note events come out as MIDI notes; stereo audio passes through. Each timer tick stands for
// one step of an edit in an editor: Level rises by 1 and reaches the host as gesture begin,
// value and gesture end, through request_flush while the host does not process. The state
// is the panel's project state with the one value. Every function checks its thread with the
// host's thread-check and logs a broken rule.
// Its editor is a 200 × 100 window embedded in the host's: on X11 on a connection of its own
// that the host watches through posix-fd-support, on Windows a child window served by the
// host's message loop. A press in it is an edit; while it is open the timer edits nothing.
// Its misbehaving twin breaks the rules the host checks: it calls the host from inside
// create_plugin and asks for a flush on the audio thread, and its blocks change the audio,
// end a gesture never begun and begin one never ended, and push events outside the block
// and out of order.

#include "clap/ClapInterface.h"
#include "clap/ClapStateStreamIo.h"
#include "core/AutomationPacer.h"
#include "core/NoteToMidi.h"
#include "core/ProjectStateCodec.h"
#include "core/TimeOrderedRelease.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#endif

#if defined(_WIN32)
// The entry symbol needs C linkage and must be visible outside the library, exported on Windows
// and given default visibility elsewhere, so the host can find clap_entry by name.
#define MINIMAL_CLAP_EXPORT extern "C" __declspec(dllexport)
#else
#define MINIMAL_CLAP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr clap::Id kLevelId = 0;
constexpr int kLevelDefault = 64;
constexpr std::uint8_t kLevelController = 7;

// Null-terminated, as a descriptor's feature list must be; both descriptors share it.
const char* const kFeatures[] = {"audio-effect", "utility", "stereo", nullptr};

// Index 0 is the well-behaved plugin and index 1 the misbehaving one; the constructor and
// CreatePlugin both select by that index.
const clap::PluginDescriptor kDescriptors[] = {
    {clap::kVersion, "com.brackenmoor.minimal-clap-plugin", "Minimal CLAP Plugin", "Brackenmoor", "", "", "",
     "1.0.0", "The test plugin of Morvane Controller's CLAP host", kFeatures},
    {clap::kVersion, "com.brackenmoor.minimal-clap-plugin.misbehaving", "Minimal CLAP Plugin, misbehaving",
     "Brackenmoor", "", "", "", "1.0.0", "The plugin that breaks the rules Morvane Controller's CLAP host checks",
     kFeatures},
};

// One instance per created plugin. The host sees only record_, whose pluginData points back at the
// instance, so each static callback finds it through Of; the instance deletes itself in Destroy.
class MinimalPlugin {
public:
    MinimalPlugin(const clap::Host* host, bool misbehaves);
    const clap::Plugin* Record() const { return &record_; }

private:
    // Valid only for records built by the constructor, since pluginData is set there.
    static MinimalPlugin& Of(const clap::Plugin* plugin) { return *static_cast<MinimalPlugin*>(plugin->pluginData); }

    // Does nothing when the host offered no log extension.
    void Log(std::int32_t severity, const char* text) const {
        if (log_ != nullptr) log_->log(host_, severity, text);
    }
    // Without the thread-check extension no thread can be checked, so nothing is reported.
    void CheckMainThread(const char* function) const {
        if (threadCheck_ != nullptr && !threadCheck_->isMainThread(host_)) Complain(function, "off the main thread");
    }
    void CheckAudioThread(const char* function) const {
        if (threadCheck_ != nullptr && !threadCheck_->isAudioThread(host_)) Complain(function, "off the audio thread");
    }
    // Longer texts are cut to the 127 characters the buffer holds; the host-misbehaving severity
    // marks the broken rule as the host's.
    void Complain(const char* function, const char* where) const {
        char text[128];
        std::snprintf(text, sizeof text, "%s called %s", function, where);
        Log(clap::kLogHostMisbehaving, text);
    }

    // Returns null when the host lacks the extension; callers check the stored pointers before
    // use.
    template <typename Extension>
    const Extension* HostExtension(const char* id) const {
        return static_cast<const Extension*>(host_->getExtension(host_, id));
    }

    // Zero-initialised, so the event goes to port 0 with no flags, at the frame the message
    // carries in offset.
    static void PushMidi(const clap::OutputEvents* out, const IMidiMessage& message) {
        clap::MidiEvent event{};
        event.header = {sizeof event, std::uint32_t(message.offset), clap::kCoreEventSpaceId, clap::kEventMidi, 0};
        event.data[0] = message.status;
        event.data[1] = message.data1;
        event.data[2] = message.data2;
        out->tryPush(out, &event.header);
    }
    void PushEdit(const clap::OutputEvents* out);
    void Edit();
    void ApplyParamValue(const clap::EventHeader& header, const clap::OutputEvents* out, bool sendsMessage);
    void Handle(const clap::EventHeader& header, const clap::OutputEvents* out);
    void CopyAudio(const clap::Process& process) const;
    void Misbehave(const clap::Process& process) const;

    static bool Init(const clap::Plugin* plugin);
    static void Destroy(const clap::Plugin* plugin);
    static bool Activate(const clap::Plugin* plugin, double rate, std::uint32_t, std::uint32_t);
    static void Deactivate(const clap::Plugin* plugin);
    static bool StartProcessing(const clap::Plugin* plugin);
    static void StopProcessing(const clap::Plugin* plugin);
    static void Reset(const clap::Plugin* plugin);
    static std::int32_t Process(const clap::Plugin* plugin, const clap::Process* process);
    static const void* GetExtension(const clap::Plugin* plugin, const char* id);
    static void OnMainThread(const clap::Plugin* plugin);

    static std::uint32_t ParamCount(const clap::Plugin* plugin);
    static bool ParamInfo(const clap::Plugin* plugin, std::uint32_t index, clap::ParamInfo* info);
    static bool ParamValue(const clap::Plugin* plugin, clap::Id id, double* value);
    static bool ValueToText(const clap::Plugin* plugin, clap::Id id, double value, char* text, std::uint32_t capacity);
    static bool TextToValue(const clap::Plugin* plugin, clap::Id id, const char* text, double* value);
    static void Flush(const clap::Plugin* plugin, const clap::InputEvents* in, const clap::OutputEvents* out);
    static bool Save(const clap::Plugin* plugin, const clap::OStream* stream);
    static bool Load(const clap::Plugin* plugin, const clap::IStream* stream);
    static std::uint32_t AudioPortCount(const clap::Plugin* plugin, bool isInput);
    static bool AudioPort(const clap::Plugin* plugin, std::uint32_t index, bool isInput, clap::AudioPortInfo* info);
    static std::uint32_t NotePortCount(const clap::Plugin* plugin, bool isInput);
    static bool NotePort(const clap::Plugin* plugin, std::uint32_t index, bool isInput, clap::NotePortInfo* info);
    static void OnTimer(const clap::Plugin* plugin, clap::Id id);
    static bool GuiIsApiSupported(const clap::Plugin* plugin, const char* api, bool isFloating);
    static bool GuiPreferredApi(const clap::Plugin* plugin, const char** api, bool* isFloating);
    static bool GuiCreate(const clap::Plugin* plugin, const char* api, bool isFloating);
    static void GuiDestroy(const clap::Plugin* plugin);
    static bool GuiSetScale(const clap::Plugin*, double) { return false; }
    static bool GuiGetSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    static bool GuiCanResize(const clap::Plugin*) { return false; }
    static bool GuiResizeHints(const clap::Plugin*, clap::GuiResizeHints*) { return false; }
    static bool GuiAdjustSize(const clap::Plugin*, std::uint32_t*, std::uint32_t*) { return false; }
    static bool GuiSetSize(const clap::Plugin*, std::uint32_t, std::uint32_t) { return false; }
    static bool GuiSetParent(const clap::Plugin* plugin, const clap::Window* window);
    static bool GuiSetTransient(const clap::Plugin*, const clap::Window*) { return false; }
    static void GuiSuggestTitle(const clap::Plugin*, const char*) {}
    static bool GuiShow(const clap::Plugin* plugin);
    static bool GuiHide(const clap::Plugin* plugin);
    void Pressed(int x, int y);

    // The editor's fixed size, reported by gui.get_size; the editor answers that it cannot be
    // resized.
    static constexpr std::uint32_t kGuiWidth = 200;
    static constexpr std::uint32_t kGuiHeight = 100;
    // True between gui.create and gui.destroy; the timer makes no edits while it is set.
    bool guiCreated_ = false;
#ifdef _WIN32
    static constexpr const char* kEditorApi = clap::kWindowApiWin32;
    static LRESULT CALLBACK EditorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND guiWindow_ = nullptr;
#else
    static constexpr const char* kEditorApi = clap::kWindowApiX11;
    static void OnFd(const clap::Plugin* plugin, int fd, std::uint32_t flags);
    Display* guiDisplay_ = nullptr;
    ::Window guiWindow_ = 0;
    const clap::HostPosixFdSupport* hostFds_ = nullptr;
#endif
    // Handed to the host by CreatePlugin; it lives inside the heap-allocated instance, so its
    // address holds until Destroy.
    clap::Plugin record_{};
    const clap::Host* host_;
    bool misbehaves_;
    const clap::HostThreadCheck* threadCheck_ = nullptr;
    const clap::HostLog* log_ = nullptr;
    const clap::HostParams* hostParams_ = nullptr;
    const clap::HostGui* hostGui_ = nullptr;
    const clap::HostTimerSupport* hostTimers_ = nullptr;
    // Stays kInvalidId when the host has no timer support, so Destroy knows whether there is a
    // timer to unregister.
    clap::Id timer_ = clap::kInvalidId;
    // Atomic because the main thread (timer, presses, params.get_value, state) and the audio
    // thread (process, flush) both read and write it.
    std::atomic<int> level_{kLevelDefault};
    // Set by each edit and taken with exchange by PushEdit, so several edits before one push
    // become one gesture carrying the latest level.
    std::atomic<bool> editPending_{false};
    // True between start_processing and stop_processing; decides whether an edit asks for a flush
    // or waits for the next block.
    std::atomic<bool> processing_{false};
    // Holds back controller messages so automation reaches the output paced; fed by
    // ApplyParamValue and drained by ReleaseDue in Process.
    AutomationPacer pacer_;
};

// Only the core callbacks are set here; the extension tables come from GetExtension. The
// misbehaving flag picks the second descriptor.
MinimalPlugin::MinimalPlugin(const clap::Host* host, bool misbehaves) : host_(host), misbehaves_(misbehaves) {
    record_.desc = &kDescriptors[misbehaves ? 1 : 0];
    record_.pluginData = this;
    record_.init = &Init;
    record_.destroy = &Destroy;
    record_.activate = &Activate;
    record_.deactivate = &Deactivate;
    record_.startProcessing = &StartProcessing;
    record_.stopProcessing = &StopProcessing;
    record_.reset = &Reset;
    record_.process = &Process;
    record_.getExtension = &GetExtension;
    record_.onMainThread = &OnMainThread;
}

// Fetches every host extension once and keeps the pointers for the plugin's life; the thread check
// can only run after threadCheck_ is stored. A 30 ms timer drives the edits, and requestCallback
// makes the host call OnMainThread later. Succeeds even when extensions are missing.
bool MinimalPlugin::Init(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.threadCheck_ = self.HostExtension<clap::HostThreadCheck>(clap::kExtThreadCheck);
    self.log_ = self.HostExtension<clap::HostLog>(clap::kExtLog);
    self.hostParams_ = self.HostExtension<clap::HostParams>(clap::kExtParams);
    self.hostGui_ = self.HostExtension<clap::HostGui>(clap::kExtGui);
    self.hostTimers_ = self.HostExtension<clap::HostTimerSupport>(clap::kExtTimerSupport);
#ifndef _WIN32
    self.hostFds_ = self.HostExtension<clap::HostPosixFdSupport>(clap::kExtPosixFdSupport);
#endif
    self.CheckMainThread("init");
    if (self.hostTimers_ != nullptr) self.hostTimers_->registerTimer(self.host_, 30, &self.timer_);
    self.host_->requestCallback(self.host_);
    self.Log(clap::kLogInfo, "init");
    return true;
}

// Unregisters the timer and closes the editor before deleting the instance; record_ dies with it,
// so plugin must not be used after the delete.
void MinimalPlugin::Destroy(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("destroy");
    if (self.hostTimers_ != nullptr && self.timer_ != clap::kInvalidId) self.hostTimers_->unregisterTimer(self.host_, self.timer_);
    GuiDestroy(plugin);
    delete &self;
}

// Gives the pacer the sample rate, clears what it held from an earlier activation, and seeds it
// with the current level so it starts from the value the plugin holds.
bool MinimalPlugin::Activate(const clap::Plugin* plugin, double rate, std::uint32_t, std::uint32_t) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("activate");
    self.pacer_.SetSampleRate(rate);
    self.pacer_.Clear();
    self.pacer_.Know(0, std::uint8_t(self.level_.load()));
    return true;
}

void MinimalPlugin::Deactivate(const clap::Plugin* plugin) { Of(plugin).CheckMainThread("deactivate"); }

bool MinimalPlugin::StartProcessing(const clap::Plugin* plugin) {
    Of(plugin).CheckAudioThread("start_processing");
    Of(plugin).processing_ = true;
    return true;
}

void MinimalPlugin::StopProcessing(const clap::Plugin* plugin) {
    Of(plugin).CheckAudioThread("stop_processing");
    Of(plugin).processing_ = false;
}

// Clears the pacer so no paced state carries across the reset.
void MinimalPlugin::Reset(const clap::Plugin* plugin) {
    Of(plugin).CheckAudioThread("reset");
    Of(plugin).pacer_.Clear();
}

// Emits nothing unless an edit is pending; otherwise three events at frame 0, in the order gesture
// begin, value, gesture end, reusing the gesture event with only its type changed. The -1 note,
// port, channel and key fields address the parameter as a whole.
void MinimalPlugin::PushEdit(const clap::OutputEvents* out) {
    if (!editPending_.exchange(false)) return;
    clap::ParamGestureEvent gesture{};
    gesture.header = {sizeof gesture, 0, clap::kCoreEventSpaceId, clap::kEventParamGestureBegin, 0};
    gesture.paramId = kLevelId;
    out->tryPush(out, &gesture.header);
    clap::ParamValueEvent value{};
    value.header = {sizeof value, 0, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    value.paramId = kLevelId;
    value.noteId = -1;
    value.portIndex = value.channel = value.key = -1;
    value.value = level_.load();
    out->tryPush(out, &value.header);
    gesture.header.type = clap::kEventParamGestureEnd;
    out->tryPush(out, &gesture.header);
}

// The caller has checked that header.size covers a full value event, so the copy reads no further
// than the event. Other ids and non-finite values are ignored. The value is truncated, then
// clamped, e.g. 64.7 gives 64 and 300 gives 127, and becomes control change 7 on channel 1 at the
// event's frame. Flush has no block to time messages in, so there the pacer only learns the value;
// in a block the message goes out at once when Change returns true, and otherwise waits for
// ReleaseDue.
void MinimalPlugin::ApplyParamValue(const clap::EventHeader& header, const clap::OutputEvents* out, bool sendsMessage) {
    clap::ParamValueEvent event;
    std::memcpy(&event, &header, sizeof event);
    if (event.paramId != kLevelId || !std::isfinite(event.value)) return;
    const int level = int(std::clamp(std::trunc(event.value), 0.0, 127.0));
    level_ = level;
    const IMidiMessage message{std::int32_t(header.time), 0xB0, kLevelController, std::uint8_t(level)};
    if (!sendsMessage) {
        pacer_.Know(0, message.data2);
    } else if (pacer_.Change(0, message)) {
        PushMidi(out, message);
    }
}

// Reads only events in the core space, and only after checking that header.size covers the type's
// struct before copying it. MIDI and sysex are forwarded on port 0, the one note port; the sysex
// copy keeps the host's buffer pointer. Note on and off become MIDI through NoteToMidi and are
// dropped when it refuses; every other type is ignored.
void MinimalPlugin::Handle(const clap::EventHeader& header, const clap::OutputEvents* out) {
    if (header.spaceId != clap::kCoreEventSpaceId) return;
    switch (header.type) {
        case clap::kEventParamValue:
            if (header.size >= sizeof(clap::ParamValueEvent)) ApplyParamValue(header, out, true);
            break;
        case clap::kEventMidi:
            if (header.size >= sizeof(clap::MidiEvent)) {
                clap::MidiEvent midi;
                std::memcpy(&midi, &header, sizeof midi);
                midi.portIndex = 0;
                out->tryPush(out, &midi.header);
            }
            break;
        case clap::kEventMidiSysex:
            if (header.size >= sizeof(clap::MidiSysexEvent)) {
                clap::MidiSysexEvent sysex;
                std::memcpy(&sysex, &header, sizeof sysex);
                sysex.portIndex = 0;
                out->tryPush(out, &sysex.header);
            }
            break;
        case clap::kEventNoteOn:
        case clap::kEventNoteOff:
            if (header.size >= sizeof(clap::NoteEvent)) {
                clap::NoteEvent note;
                std::memcpy(&note, &header, sizeof note);
                const NoteEventFields fields{header.type == clap::kEventNoteOn, std::int32_t(header.time), note.channel,
                                             note.key, note.velocity};
                IMidiMessage message;
                if (NoteToMidi(fields, message)) PushMidi(out, message);
            }
            break;
        default:
            break;
    }
}

// Copies the first input port to the first output port over the channels both have, in 64-bit when
// both sides offer 64-bit data, else in 32-bit when both offer it; memmove because the host may
// pass the same buffer as input and output.
void MinimalPlugin::CopyAudio(const clap::Process& process) const {
    if (process.audioInputsCount < 1 || process.audioOutputsCount < 1) return;
    const clap::AudioBuffer& in = process.audioInputs[0];
    const clap::AudioBuffer& out = process.audioOutputs[0];
    const std::uint32_t channels = std::min(in.channelCount, out.channelCount);
    for (std::uint32_t c = 0; c < channels; ++c) {
        if (in.data64 != nullptr && out.data64 != nullptr) {
            std::memmove(out.data64[c], in.data64[c], process.framesCount * sizeof(double));
        } else if (in.data32 != nullptr && out.data32 != nullptr) {
            std::memmove(out.data32[c], in.data32[c], process.framesCount * sizeof(float));
        }
    }
}

// Order matters: audio first, so Misbehave's change lands on the copied output; then the pending
// edit at frame 0; then the input events in order, skipping those at or past the block's end.
// Before each event the pacer releases what is due up to the frame before it, so held messages
// come out ahead of the event's own output; e.g. with 256 frames and an event at 100, messages due
// by 99 go first, the rest up to 255 after the loop, and EndBlock moves the pacer on by 256
// frames.
std::int32_t MinimalPlugin::Process(const clap::Plugin* plugin, const clap::Process* process) {
    MinimalPlugin& self = Of(plugin);
    self.CheckAudioThread("process");
    if (process == nullptr) return clap::kProcessError;
    self.CopyAudio(*process);
    const clap::OutputEvents* out = process->outEvents;
    auto send = [out](const IMidiMessage& message) { PushMidi(out, message); };
    self.PushEdit(out);
    const std::uint32_t count = process->inEvents->size(process->inEvents);
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* header = process->inEvents->get(process->inEvents, i);
        if (header == nullptr || header->time >= process->framesCount) continue;
        ReleaseDue(std::int32_t(header->time) - 1, send, self.pacer_);
        self.Handle(*header, out);
    }
    ReleaseDue(std::int32_t(process->framesCount) - 1, send, self.pacer_);
    self.pacer_.EndBlock(process->framesCount);
    if (self.misbehaves_) self.Misbehave(*process);
    return clap::kProcessContinue;
}

// The late message sits at framesCount, one frame past the block's last, and the one at frame 0
// that follows it breaks ordering; the audio change adds 1 to the first sample of channel 0 in
// whichever format is present.
void MinimalPlugin::Misbehave(const clap::Process& process) const {
    if (hostParams_ != nullptr) hostParams_->requestFlush(host_);
    clap::ParamGestureEvent gesture{};
    gesture.header = {sizeof gesture, 0, clap::kCoreEventSpaceId, clap::kEventParamGestureEnd, 0};
    gesture.paramId = kLevelId;
    process.outEvents->tryPush(process.outEvents, &gesture.header);
    gesture.header.type = clap::kEventParamGestureBegin;
    process.outEvents->tryPush(process.outEvents, &gesture.header);
    const IMidiMessage late{std::int32_t(process.framesCount), 0xB0, 1, 2};
    PushMidi(process.outEvents, late);
    PushMidi(process.outEvents, IMidiMessage{0, 0xB0, 1, 3});
    if (process.audioOutputsCount > 0 && process.audioOutputs[0].data32 != nullptr) process.audioOutputs[0].data32[0][0] += 1.0f;
    if (process.audioOutputsCount > 0 && process.audioOutputs[0].data64 != nullptr) process.audioOutputs[0].data64[0][0] += 1.0;
}

// Has no thread check, since flush runs on either thread; it complains only when called while
// processing. Pending edits go out first, then each core parameter value event of full size is
// applied without sending MIDI.
void MinimalPlugin::Flush(const clap::Plugin* plugin, const clap::InputEvents* in, const clap::OutputEvents* out) {
    MinimalPlugin& self = Of(plugin);
    if (self.processing_) self.Complain("params.flush", "during processing");
    self.PushEdit(out);
    const std::uint32_t count = in->size(in);
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* header = in->get(in, i);
        if (header != nullptr && header->spaceId == clap::kCoreEventSpaceId && header->type == clap::kEventParamValue &&
            header->size >= sizeof(clap::ParamValueEvent)) {
            self.ApplyParamValue(*header, out, false);
        }
    }
}

// The tables are function-local statics shared by every instance, as each callback finds its
// instance from the plugin pointer. posix-fd-support is offered only outside Windows; unknown or
// null ids give null.
const void* MinimalPlugin::GetExtension(const clap::Plugin*, const char* id) {
    static const clap::PluginParams kParams = {&ParamCount, &ParamInfo, &ParamValue, &ValueToText, &TextToValue, &Flush};
    static const clap::PluginState kState = {&Save, &Load};
    static const clap::PluginAudioPorts kAudioPorts = {&AudioPortCount, &AudioPort};
    static const clap::PluginNotePorts kNotePorts = {&NotePortCount, &NotePort};
    static const clap::PluginTimerSupport kTimer = {&OnTimer};
    static const clap::PluginGui kGui = {&GuiIsApiSupported, &GuiPreferredApi, &GuiCreate,    &GuiDestroy,
                                         &GuiSetScale,       &GuiGetSize,      &GuiCanResize, &GuiResizeHints,
                                         &GuiAdjustSize,     &GuiSetSize,      &GuiSetParent, &GuiSetTransient,
                                         &GuiSuggestTitle,   &GuiShow,         &GuiHide};
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, clap::kExtGui) == 0) return &kGui;
#ifndef _WIN32
    static const clap::PluginPosixFdSupport kFd = {&OnFd};
    if (std::strcmp(id, clap::kExtPosixFdSupport) == 0) return &kFd;
#endif
    if (std::strcmp(id, clap::kExtParams) == 0) return &kParams;
    if (std::strcmp(id, clap::kExtState) == 0) return &kState;
    if (std::strcmp(id, clap::kExtAudioPorts) == 0) return &kAudioPorts;
    if (std::strcmp(id, clap::kExtNotePorts) == 0) return &kNotePorts;
    if (std::strcmp(id, clap::kExtTimerSupport) == 0) return &kTimer;
    return nullptr;
}

// Runs in answer to Init's requestCallback and asks the host for 400 × 362, a size the fixed 200 ×
// 100 editor does not have.
void MinimalPlugin::OnMainThread(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("on_main_thread");
    if (self.hostGui_ != nullptr) self.hostGui_->requestResize(self.host_, 400, 362);
}

// Raises the level by one, holding at 127, and marks an edit pending even when the level did not
// change. Outside processing the host is asked to flush so the edit reaches it now; during
// processing the next block's PushEdit sends it.
void MinimalPlugin::Edit() {
    level_ = std::min(level_.load() + 1, 127);
    editPending_ = true;
    if (!processing_ && hostParams_ != nullptr) hostParams_->requestFlush(host_);
}

// Every tick edits while no editor exists.
void MinimalPlugin::OnTimer(const clap::Plugin* plugin, clap::Id) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("on_timer");
    if (!self.guiCreated_) self.Edit();
}

// Only embedded windows of this platform's API are supported.
bool MinimalPlugin::GuiIsApiSupported(const clap::Plugin* plugin, const char* api, bool isFloating) {
    Of(plugin).CheckMainThread("gui.is_api_supported");
    return api != nullptr && std::strcmp(api, kEditorApi) == 0 && !isFloating;
}

// No thread check here, unlike the other gui calls.
bool MinimalPlugin::GuiPreferredApi(const clap::Plugin*, const char** api, bool* isFloating) {
    if (api == nullptr || isFloating == nullptr) return false;
    *api = kEditorApi;
    *isFloating = false;
    return true;
}

// Reports a size only once the editor is created.
bool MinimalPlugin::GuiGetSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
    Of(plugin).CheckMainThread("gui.get_size");
    if (width == nullptr || height == nullptr || !Of(plugin).guiCreated_) return false;
    *width = kGuiWidth;
    *height = kGuiHeight;
    return true;
}

// The press position is only logged; any press makes the same edit as a timer tick.
void MinimalPlugin::Pressed(int x, int y) {
    char text[64];
    std::snprintf(text, sizeof text, "press at %d,%d", x, y);
    Log(clap::kLogInfo, text);
    Edit();
}

#ifdef _WIN32

// GuiSetParent stores the instance pointer in the window's user data; messages before that find
// null and get default handling. Coordinates go through short so positions left of or above the
// window stay negative.
LRESULT CALLBACK MinimalPlugin::EditorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MinimalPlugin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_LBUTTONDOWN && self != nullptr) {
        self->CheckMainThread("the editor's window procedure");
        self->Pressed(short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Finds the module holding this function, the plugin's own library rather than the host's
// executable, without raising its reference count.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

constexpr const char* kEditorClass = "MinimalClapPluginEditor";

// Only registers the window class; the window itself is made in gui.set_parent once the host gives
// a parent.
bool MinimalPlugin::GuiCreate(const clap::Plugin* plugin, const char* api, bool isFloating) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.create");
    if (!GuiIsApiSupported(plugin, api, isFloating) || self.guiCreated_) return false;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &EditorProcedure;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kEditorClass;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
    self.guiCreated_ = true;
    return true;
}

// Destroy calls this too, possibly with no editor open, in which case it only clears the state.
void MinimalPlugin::GuiDestroy(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.destroy");
    if (self.guiWindow_ != nullptr) DestroyWindow(self.guiWindow_);
    self.guiWindow_ = nullptr;
    self.guiCreated_ = false;
}

// One window per created editor: refused before gui.create, when a window exists already, or for
// another API. The child window sits at 0,0 in the host's parent, and the instance pointer is
// stored after creation so EditorProcedure can find it.
bool MinimalPlugin::GuiSetParent(const clap::Plugin* plugin, const clap::Window* window) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.set_parent");
    if (!self.guiCreated_ || self.guiWindow_ != nullptr || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, kEditorApi) != 0) {
        return false;
    }
    self.guiWindow_ = CreateWindowExA(0, kEditorClass, "", WS_CHILD, 0, 0, kGuiWidth, kGuiHeight,
                                      static_cast<HWND>(window->win32), nullptr, ThisModule(), nullptr);
    if (self.guiWindow_ == nullptr) return false;
    SetWindowLongPtrA(self.guiWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&self));
    return true;
}

bool MinimalPlugin::GuiShow(const clap::Plugin* plugin) {
    Of(plugin).CheckMainThread("gui.show");
    // ShowWindow returns the earlier visibility, not success, so the comma expression yields true
    // whenever a window exists.
    return Of(plugin).guiWindow_ != nullptr && (ShowWindow(Of(plugin).guiWindow_, SW_SHOW), true);
}

bool MinimalPlugin::GuiHide(const clap::Plugin* plugin) {
    Of(plugin).CheckMainThread("gui.hide");
    return Of(plugin).guiWindow_ != nullptr && (ShowWindow(Of(plugin).guiWindow_, SW_HIDE), true);
}

#else

// Needs posix-fd-support, since the editor opens its own X connection and registers that
// connection's socket for reading so the host calls OnFd when events arrive.
bool MinimalPlugin::GuiCreate(const clap::Plugin* plugin, const char* api, bool isFloating) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.create");
    if (!GuiIsApiSupported(plugin, api, isFloating) || self.guiCreated_ || self.hostFds_ == nullptr) return false;
    self.guiDisplay_ = XOpenDisplay(nullptr);
    if (self.guiDisplay_ == nullptr) return false;
    self.hostFds_->registerFd(self.host_, ConnectionNumber(self.guiDisplay_), clap::kFdRead);
    self.guiCreated_ = true;
    return true;
}

// Returns early when no editor exists; unregisters the socket before XCloseDisplay, while
// ConnectionNumber can still read it from the open display.
void MinimalPlugin::GuiDestroy(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.destroy");
    if (!self.guiCreated_) return;
    self.hostFds_->unregisterFd(self.host_, ConnectionNumber(self.guiDisplay_));
    if (self.guiWindow_ != 0) XDestroyWindow(self.guiDisplay_, self.guiWindow_);
    XCloseDisplay(self.guiDisplay_);
    self.guiDisplay_ = nullptr;
    self.guiWindow_ = 0;
    self.guiCreated_ = false;
}

// Creates the child window in the host's parent window and asks only for button presses; XFlush
// sends the requests now rather than waiting for a later call to flush them.
bool MinimalPlugin::GuiSetParent(const clap::Plugin* plugin, const clap::Window* window) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.set_parent");
    if (!self.guiCreated_ || self.guiWindow_ != 0 || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, kEditorApi) != 0) {
        return false;
    }
    const int screen = DefaultScreen(self.guiDisplay_);
    self.guiWindow_ = XCreateSimpleWindow(self.guiDisplay_, window->x11, 0, 0, kGuiWidth, kGuiHeight, 0,
                                          BlackPixel(self.guiDisplay_, screen), WhitePixel(self.guiDisplay_, screen));
    XSelectInput(self.guiDisplay_, self.guiWindow_, ButtonPressMask);
    XFlush(self.guiDisplay_);
    return true;
}

// Maps the window and flushes at once, as gui.hide unmaps it the same way.
bool MinimalPlugin::GuiShow(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.show");
    if (self.guiWindow_ == 0) return false;
    XMapWindow(self.guiDisplay_, self.guiWindow_);
    XFlush(self.guiDisplay_);
    return true;
}

bool MinimalPlugin::GuiHide(const clap::Plugin* plugin) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("gui.hide");
    if (self.guiWindow_ == 0) return false;
    XUnmapWindow(self.guiDisplay_, self.guiWindow_);
    XFlush(self.guiDisplay_);
    return true;
}

// Drains every pending event, since one readable signal may cover several events; each button
// press becomes an edit.
void MinimalPlugin::OnFd(const clap::Plugin* plugin, int, std::uint32_t) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("posix_fd_support.on_fd");
    while (self.guiDisplay_ != nullptr && XPending(self.guiDisplay_) > 0) {
        XEvent event;
        XNextEvent(self.guiDisplay_, &event);
        if (event.type == ButtonPress) self.Pressed(event.xbutton.x, event.xbutton.y);
    }
}

#endif

std::uint32_t MinimalPlugin::ParamCount(const clap::Plugin* plugin) {
    Of(plugin).CheckMainThread("params.count");
    return 1;
}

bool MinimalPlugin::ParamInfo(const clap::Plugin* plugin, std::uint32_t index, clap::ParamInfo* info) {
    Of(plugin).CheckMainThread("params.get_info");
    // Index 0 is the only parameter.
    if (index != 0 || info == nullptr) return false;
    *info = {};
    info->id = kLevelId;
    info->flags = clap::kParamIsStepped | clap::kParamIsAutomatable;
    std::snprintf(info->name, sizeof info->name, "Level");
    std::snprintf(info->module, sizeof info->module, "Global");
    info->minValue = 0;
    info->maxValue = 127;
    info->defaultValue = kLevelDefault;
    return true;
}

bool MinimalPlugin::ParamValue(const clap::Plugin* plugin, clap::Id id, double* value) {
    Of(plugin).CheckMainThread("params.get_value");
    if (id != kLevelId || value == nullptr) return false;
    *value = Of(plugin).level_.load();
    return true;
}

bool MinimalPlugin::ValueToText(const clap::Plugin* plugin, clap::Id id, double value, char* text, std::uint32_t capacity) {
    Of(plugin).CheckMainThread("params.value_to_text");
    if (id != kLevelId || text == nullptr || capacity == 0 || !std::isfinite(value)) return false;
    // Truncates and clamps like ApplyParamValue, and fails when the text did not fit: capacity 3
    // with "127" writes 3 characters, not fewer than 3, so it is refused.
    const int written = std::snprintf(text, capacity, "%d", int(std::clamp(std::trunc(value), 0.0, 127.0)));
    return written > 0 && std::uint32_t(written) < capacity;
}

bool MinimalPlugin::TextToValue(const clap::Plugin* plugin, clap::Id id, const char* text, double* value) {
    Of(plugin).CheckMainThread("params.text_to_value");
    if (id != kLevelId || text == nullptr || value == nullptr) return false;
    char* end = nullptr;
    // The whole text must be a decimal number in 0..127: end == text means no digits and *end != 0
    // means trailing characters, while strtol still accepts leading blanks and a sign.
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 0 || number > 127) return false;
    *value = double(number);
    return true;
}

// The state is a project state holding the level as its one value, encoded and written whole.
bool MinimalPlugin::Save(const clap::Plugin* plugin, const clap::OStream* stream) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("state.save");
    ProjectState state;
    state.values = {double(self.level_.load())};
    StateChunk chunk;
    ProjectStateCodec::Encode(state, chunk);
    return WriteWholeState(stream, chunk);
}

// Reads at most the codec's longest state, rejects anything that does not decode or holds no
// value, and sets the level from the first value clamped into 0..127 and truncated toward zero.
bool MinimalPlugin::Load(const clap::Plugin* plugin, const clap::IStream* stream) {
    MinimalPlugin& self = Of(plugin);
    self.CheckMainThread("state.load");
    StateChunk chunk;
    if (!ReadWholeState(stream, ProjectStateCodec::kLongestState, chunk)) {
        self.Log(clap::kLogWarning, "The state could not be read");
        return false;
    }
    ProjectState state;
    const ProjectStateCodec::Result result = ProjectStateCodec::Decode(chunk, state);
    if (result != ProjectStateCodec::Result::kRead || state.values.empty()) {
        self.Log(clap::kLogWarning, result == ProjectStateCodec::Result::kRead ? "The state holds no value"
                                                                               : ProjectStateCodec::Describe(result));
        return false;
    }
    self.level_ = int(std::clamp(state.values[0], 0.0, 127.0));
    return true;
}

std::uint32_t MinimalPlugin::AudioPortCount(const clap::Plugin* plugin, bool) {
    Of(plugin).CheckMainThread("audio_ports.count");
    return 1;
}

bool MinimalPlugin::AudioPort(const clap::Plugin* plugin, std::uint32_t index, bool isInput, clap::AudioPortInfo* info) {
    Of(plugin).CheckMainThread("audio_ports.get");
    if (index != 0 || info == nullptr) return false;
    *info = {};
    info->id = 0;
    std::snprintf(info->name, sizeof info->name, isInput ? "Stereo in" : "Stereo out");
    // One stereo port each way, taking 64-bit audio; inPlacePair 0 pairs input and output port 0
    // for in-place processing.
    info->flags = clap::kAudioPortIsMain | clap::kAudioPortSupports64Bits;
    info->channelCount = 2;
    info->portType = clap::kPortStereo;
    info->inPlacePair = 0;
    return true;
}

std::uint32_t MinimalPlugin::NotePortCount(const clap::Plugin* plugin, bool) {
    Of(plugin).CheckMainThread("note_ports.count");
    return 1;
}

bool MinimalPlugin::NotePort(const clap::Plugin* plugin, std::uint32_t index, bool isInput, clap::NotePortInfo* info) {
    Of(plugin).CheckMainThread("note_ports.get");
    if (index != 0 || info == nullptr) return false;
    *info = {};
    info->id = 0;
    // Input accepts CLAP and MIDI note dialects, output gives MIDI, matching the MIDI that Handle
    // produces.
    info->supportedDialects = isInput ? (clap::kNoteDialectClap | clap::kNoteDialectMidi) : clap::kNoteDialectMidi;
    info->preferredDialect = clap::kNoteDialectMidi;
    std::snprintf(info->name, sizeof info->name, isInput ? "MIDI in" : "MIDI out");
    return true;
}

// ---- Entry and factory ----

std::atomic<int> entryUsers{0};

// Matches the two descriptors.
std::uint32_t PluginCount(const clap::PluginFactory*) { return 2; }

const clap::PluginDescriptor* Descriptor(const clap::PluginFactory*, std::uint32_t index) {
    return index < 2 ? &kDescriptors[index] : nullptr;
}

// Refuses a null host or id and an incompatible CLAP version; an id matching neither descriptor
// gives null. The new instance owns itself and is freed by Destroy.
const clap::Plugin* CreatePlugin(const clap::PluginFactory*, const clap::Host* host, const char* id) {
    if (host == nullptr || id == nullptr || !clap::IsCompatible(host->clapVersion)) return nullptr;
    for (int i = 0; i < 2; ++i) {
        if (std::strcmp(id, kDescriptors[i].id) != 0) continue;
        const bool misbehaves = i == 1;
        if (misbehaves) host->getExtension(host, clap::kExtLog);
        return (new MinimalPlugin(host, misbehaves))->Record();
    }
    return nullptr;
}

const clap::PluginFactory kFactory = {&PluginCount, &Descriptor, &CreatePlugin};

// Counts init and deinit calls; nothing else is set up.
bool EntryInit(const char*) {
    ++entryUsers;
    return true;
}

void EntryDeinit() { --entryUsers; }

// Only the plugin factory is offered.
const void* EntryFactory(const char* id) {
    return id != nullptr && std::strcmp(id, clap::kPluginFactoryId) == 0 ? &kFactory : nullptr;
}

}  // namespace

// The exported entry the host loads, naming the CLAP version and the three entry functions.
MINIMAL_CLAP_EXPORT const clap::PluginEntry clap_entry = {clap::kVersion, &EntryInit, &EntryDeinit, &EntryFactory};
