/*
 * Every plugin-to-host call lands on a static callback in the host record, which recovers the host
 * object from hostData, counts the call and checks it came with this record and not from inside
 * create_plugin, then checks that call's own rules. Thread-local flags say whether the calling
 * thread is the audio thread or is creating an instance, so several threads can be checked at
 * once. Which extension tables get_extension hands out depends on the current identity. Flush and
 * callback requests only raise atomic flags, which the main thread later takes and clears.
 */
#include "ClapSequenceHost.h"

#include "ClapSequenceCounts.h"
#include "SequenceRequire.h"

#include <cstring>

namespace {

// Set only by AudioScope, so any thread without a live scope counts as the main thread.
thread_local bool audioThread = false;
// The thread inside create_plugin; the audio thread may call for another instance meanwhile.
thread_local bool creatingThread = false;

// One bit per host extension; kOffered combines them into what each identity answers.
enum Offers : unsigned {
    kThreadCheck = 1u << 0,
    kLog = 1u << 1,
    kParams = 1u << 2,
    kState = 1u << 3,
    kGui = 1u << 4,
};

// Every extension; none, as the instance a host makes only to read the plugin's ports; the
// thread check and the log alone; the rest without them.
constexpr unsigned kOffered[ClapSequenceHost::kIdentities] = {
    kThreadCheck | kLog | kParams | kState | kGui,
    0,
    kThreadCheck | kLog,
    kParams | kState | kGui,
};

// Largest width or height request_resize accepts.
constexpr std::uint32_t kLargestWindow = 32767;

}  // namespace

ClapSequenceHost::AudioScope::AudioScope() { audioThread = true; }
ClapSequenceHost::AudioScope::~AudioScope() { audioThread = false; }
bool ClapSequenceHost::OnAudioThread() { return audioThread; }
void ClapSequenceHost::SetCreating(bool creating) { creatingThread = creating; }

// hostData points back at this object so the static callbacks can find it. The plugin must keep
// calling with this exact record's address, which Called compares.
ClapSequenceHost::ClapSequenceHost(ClapSequenceCounts& counts) : counts_(counts) {
    record_.clapVersion = clap::kVersion;
    record_.hostData = this;
    record_.name = "sequence";
    record_.vendor = "";
    record_.url = "";
    record_.version = "1.0.0";
    record_.getExtension = &GetExtension;
    record_.requestRestart = &RequestRestart;
    record_.requestProcess = &RequestProcess;
    record_.requestCallback = &RequestCallback;
}

// A null host or one without hostData fails here, before anything is dereferenced.
ClapSequenceHost& ClapSequenceHost::Of(const clap::Host* host) {
    Require(host != nullptr && host->hostData != nullptr, "the plugin calls the host with its record");
    return *static_cast<ClapSequenceHost*>(host->hostData);
}

// Called first by every callback, so hostCalls counts each call, including ones that then fail a
// check.
void ClapSequenceHost::Called(const clap::Host* host) const {
    ++counts_.hostCalls;
    Require(host == &record_, "the plugin calls the host with the record it was made with");
    Require(!creatingThread, "no host call inside create_plugin");
}

const void* ClapSequenceHost::GetExtension(const clap::Host* host, const char* id) {
    // The tables are built once and shared by every instance, so the pointers handed out stay
    // valid for the whole run.
    static const clap::HostThreadCheck kThreadCheckTable = {&IsMainThread, &IsAudioThread};
    static const clap::HostLog kLogTable = {&Log};
    static const clap::HostParams kParamsTable = {&Rescan, &Clear, &RequestFlush};
    static const clap::HostState kStateTable = {&MarkDirty};
    static const clap::HostGui kGuiTable = {&ResizeHintsChanged, &RequestResize, &RequestShow, &RequestHide, &Closed};
    ClapSequenceHost& self = Of(host);
    self.Called(host);
    Require(id != nullptr, "an extension is asked for by its id");
    // Read on each call, so a Become between instances changes what the next instance sees. An
    // unknown id, or a known one this identity does not offer, gets nullptr.
    const unsigned offered = kOffered[self.identity_.load()];
    if (std::strcmp(id, clap::kExtThreadCheck) == 0) return offered & kThreadCheck ? &kThreadCheckTable : nullptr;
    if (std::strcmp(id, clap::kExtLog) == 0) return offered & kLog ? &kLogTable : nullptr;
    if (std::strcmp(id, clap::kExtParams) == 0) return offered & kParams ? &kParamsTable : nullptr;
    if (std::strcmp(id, clap::kExtState) == 0) return offered & kState ? &kStateTable : nullptr;
    if (std::strcmp(id, clap::kExtGui) == 0) return offered & kGui ? &kGuiTable : nullptr;
    return nullptr;
}

void ClapSequenceHost::RequestRestart(const clap::Host* host) { Of(host).Called(host); }
void ClapSequenceHost::RequestProcess(const clap::Host* host) { Of(host).Called(host); }

// Repeated requests before the main thread takes the flag collapse into one callback.
void ClapSequenceHost::RequestCallback(const clap::Host* host) {
    Of(host).Called(host);
    Of(host).callbackRequested_ = true;
}

bool ClapSequenceHost::IsMainThread(const clap::Host* host) {
    Of(host).Called(host);
    return !audioThread;
}

bool ClapSequenceHost::IsAudioThread(const clap::Host* host) {
    Of(host).Called(host);
    return audioThread;
}

void ClapSequenceHost::Log(const clap::Host* host, std::int32_t severity, const char* message) {
    Of(host).Called(host);
    // The severity must lie within the range from kLogDebug to kLogPluginMisbehaving. The message
    // must end within its first 4096 bytes.
    Require(severity >= clap::kLogDebug && severity <= clap::kLogPluginMisbehaving, "a log message has a severity");
    Require(message != nullptr && std::memchr(message, '\0', 4096) != nullptr, "a log message is a short text");
}

void ClapSequenceHost::Rescan(const clap::Host* host, std::uint32_t flags) {
    Of(host).Called(host);
    Require(!audioThread, "params.rescan only on the main thread");
    // Zero is refused, and so is anything of twice kParamRescanAll or more.
    Require(flags != 0 && flags < 2 * clap::kParamRescanAll, "params.rescan with known flags");
    // Here active_ is what SetActive last told the host, not what the plugin believes.
    Require((flags & clap::kParamRescanAll) == 0 || !Of(host).active_, "params.rescan ALL only while inactive");
}

void ClapSequenceHost::Clear(const clap::Host* host, clap::Id, std::uint32_t) {
    Of(host).Called(host);
    Require(!audioThread, "params.clear only on the main thread");
}

void ClapSequenceHost::RequestFlush(const clap::Host* host) {
    Of(host).Called(host);
    Require(!audioThread, "params.request_flush never from the audio thread");
    Of(host).flushRequested_ = true;
}

void ClapSequenceHost::MarkDirty(const clap::Host* host) {
    Of(host).Called(host);
    Require(!audioThread, "state.mark_dirty only on the main thread");
}

void ClapSequenceHost::ResizeHintsChanged(const clap::Host* host) { Of(host).Called(host); }

// Any size within 1..32767 on each side is granted.
bool ClapSequenceHost::RequestResize(const clap::Host* host, std::uint32_t width, std::uint32_t height) {
    Of(host).Called(host);
    Require(width > 0 && height > 0 && width <= kLargestWindow && height <= kLargestWindow,
            "the editor asks for a size a window can have");
    return true;
}

// The host has no window to show or hide, so both requests are refused.
bool ClapSequenceHost::RequestShow(const clap::Host* host) {
    Of(host).Called(host);
    return false;
}

bool ClapSequenceHost::RequestHide(const clap::Host* host) {
    Of(host).Called(host);
    return false;
}

void ClapSequenceHost::Closed(const clap::Host* host, bool) { Of(host).Called(host); }
