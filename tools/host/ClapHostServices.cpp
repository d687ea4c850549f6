/*
 * Implements the host record and the extension tables a CLAP plugin reaches through it, and
 * polices where each call comes from. Each static callback recovers the owning object from the
 * record's hostData and runs Check against the current thread's role. Only after that does it
 * store a request flag, a timer or a descriptor, which the script later takes with the Take
 * methods or reads back. The role lives in a thread_local set by BecomeMainThread and swapped for
 * the audio role by AudioScope; the thread-check extension answers from that same variable.
 */
#include "ClapHostServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Every thread starts as kOther, so a thread the plugin starts itself is never main or audio.
thread_local ClapHostServices::Role thisThreadRole = ClapHostServices::Role::kOther;

// Maps severities 0 to 6 onto names; anything outside that range, negative included, prints as
// unknown severity.
const char* SeverityName(std::int32_t severity) {
    static const char* const kNames[] = {"debug", "info", "warning", "error", "fatal", "host misbehaving",
                                         "plugin misbehaving"};
    return severity >= 0 && severity < 7 ? kNames[severity] : "unknown severity";
}

const clap::HostThreadCheck kThreadCheck = {
    [](const clap::Host*) { return ClapHostServices::ThisThreadRole() == ClapHostServices::Role::kMain; },
    [](const clap::Host*) { return ClapHostServices::ThisThreadRole() == ClapHostServices::Role::kAudio; },
};

}  // namespace

void ClapHostServices::BecomeMainThread() { thisThreadRole = Role::kMain; }
ClapHostServices::Role ClapHostServices::ThisThreadRole() { return thisThreadRole; }

// Saves the previous role and restores it on destruction, so scopes nest and a scope opened on a
// plugin thread returns it to kOther.
ClapHostServices::AudioScope::AudioScope() : previous_(thisThreadRole) { thisThreadRole = Role::kAudio; }
ClapHostServices::AudioScope::~AudioScope() { thisThreadRole = previous_; }

ClapHostServices::ClapHostServices() {
    host_.clapVersion = clap::kVersion;
    // This is how Of finds this object again from the record the plugin passes back.
    host_.hostData = this;
    host_.name = "Morvane Controller's CLAP host";
    host_.vendor = "Brackenmoor";
    host_.url = "";
    host_.version = "1.0.0";
    host_.getExtension = &GetExtension;
    host_.requestRestart = &RequestRestart;
    host_.requestProcess = &RequestProcess;
    host_.requestCallback = &RequestCallback;
}

ClapHostServices& ClapHostServices::Of(const clap::Host* host) {
    return *static_cast<ClapHostServices*>(host->hostData);
}

void ClapHostServices::Trace(const std::string& text) const {
    if (trace_) std::printf("host: %s\n", text.c_str());
}

// The create_plugin rule comes first, so any call during creation is refused whatever its thread.
// kHostThreads and kNotAudio let a kOther thread through with a note, while kMain refuses it. kAny
// neither refuses nor notes anything outside creation. Only refusals count in ruleBreaks_.
bool ClapHostServices::Check(const char* function, Threads threads) {
    Trace(function);
    const char* broken = nullptr;
    if (creating_) {
        broken = "from inside create_plugin";
    } else if (threads == Threads::kMain && ThisThreadRole() != Role::kMain) {
        broken = "off the main thread";
    } else if (threads == Threads::kNotAudio && ThisThreadRole() == Role::kAudio) {
        broken = "on the audio thread";
    }
    if (broken == nullptr) {
        if (threads != Threads::kAny && ThisThreadRole() == Role::kOther) {
            std::printf("host: %s called from a thread of the plugin's own\n", function);
        }
        return true;
    }
    ++ruleBreaks_;
    std::printf("host: thread rule broken: %s called %s\n", function, broken);
    return false;
}

bool ClapHostServices::TakeResizeRequest(std::uint32_t& width, std::uint32_t& height) {
    // exchange reads and clears in one step, so a request stored concurrently is either taken now
    // or kept for the next call. For example, 800 by 600 is stored as 800 << 32 | 600 and splits
    // back into 800 and 600.
    const std::uint64_t request = resizeRequest_.exchange(0);
    if (request == 0) return false;
    width = std::uint32_t(request >> 32);
    height = std::uint32_t(request & 0xFFFFFFFFu);
    return true;
}

void ClapHostServices::Forget() {
    timers_.clear();
    fds_.clear();
    // These Take calls only clear the flags; their results are dropped.
    TakeCallbackRequest();
    TakeFlushRequest();
    TakeRestartRequest();
    TakeProcessRequest();
    TakeDirtyMark();
    resizeRequest_ = 0;
}

bool ClapHostServices::Withheld(const char* id) const {
    return std::find(withheld_.begin(), withheld_.end(), id) != withheld_.end();
}

// The tables are static and shared by all instances, because each callback finds its own object
// through Of.
const void* ClapHostServices::GetExtension(const clap::Host* host, const char* id) {
    static const clap::HostLog kLog = {&Log};
    static const clap::HostParams kParams = {&Rescan, &Clear, &RequestFlush};
    static const clap::HostState kState = {&MarkDirty};
    static const clap::HostGui kGui = {&ResizeHintsChanged, &RequestResize, &RequestShow, &RequestHide, &Closed};
    static const clap::HostTimerSupport kTimers = {&RegisterTimer, &UnregisterTimer};
    // A null host or id returns before Check, so such calls are neither traced nor counted.
    if (host == nullptr || id == nullptr) return nullptr;
    Of(host).Check("get_extension", Threads::kAny);
    // Withholding is tested before matching, so any id, known or not, can be withheld.
    if (Of(host).Withheld(id)) return nullptr;
    if (std::strcmp(id, clap::kExtThreadCheck) == 0) return &kThreadCheck;
    if (std::strcmp(id, clap::kExtLog) == 0) return &kLog;
    if (std::strcmp(id, clap::kExtParams) == 0) return &kParams;
    if (std::strcmp(id, clap::kExtState) == 0) return &kState;
    if (std::strcmp(id, clap::kExtGui) == 0) return &kGui;
    if (std::strcmp(id, clap::kExtTimerSupport) == 0) return &kTimers;
#ifndef _WIN32
    // Descriptor support is offered only off Windows.
    static const clap::HostPosixFdSupport kFds = {&RegisterFd, &ModifyFd, &UnregisterFd};
    if (std::strcmp(id, clap::kExtPosixFdSupport) == 0) return &kFds;
#endif
    return nullptr;
}

void ClapHostServices::RequestRestart(const clap::Host* host) {
    // Requests are recorded only when Check passes.
    if (Of(host).Check("request_restart", Threads::kHostThreads)) Of(host).restartRequested_ = true;
}

void ClapHostServices::RequestProcess(const clap::Host* host) {
    if (Of(host).Check("request_process", Threads::kHostThreads)) Of(host).processRequested_ = true;
}

void ClapHostServices::RequestCallback(const clap::Host* host) {
    if (Of(host).Check("request_callback", Threads::kAny)) Of(host).callbackRequested_ = true;
}

void ClapHostServices::Log(const clap::Host* host, std::int32_t severity, const char* message) {
    Of(host).Check("log", Threads::kAny);
    // Logged even when the call broke a rule; a null message prints as (null).
    std::printf("plugin log: %s: %s\n", SeverityName(severity), message != nullptr ? message : "(null)");
}

void ClapHostServices::Rescan(const clap::Host* host, std::uint32_t flags) {
    if (Of(host).Check("params.rescan", Threads::kMain)) Of(host).Trace("params.rescan " + std::to_string(flags));
}

void ClapHostServices::Clear(const clap::Host* host, clap::Id, std::uint32_t) {
    Of(host).Check("params.clear", Threads::kMain);
}

void ClapHostServices::RequestFlush(const clap::Host* host) {
    if (Of(host).Check("params.request_flush", Threads::kNotAudio)) Of(host).flushRequested_ = true;
}

void ClapHostServices::MarkDirty(const clap::Host* host) {
    if (Of(host).Check("state.mark_dirty", Threads::kMain)) Of(host).dirty_ = true;
}

void ClapHostServices::ResizeHintsChanged(const clap::Host* host) {
    Of(host).Check("gui.resize_hints_changed", Threads::kHostThreads);
}

bool ClapHostServices::RequestResize(const clap::Host* host, std::uint32_t width, std::uint32_t height) {
    if (!Of(host).Check("gui.request_resize", Threads::kHostThreads) || width == 0 || height == 0) return false;
    // Zero sizes were refused above, so a stored request never equals 0, the value meaning none.
    Of(host).resizeRequest_ = std::uint64_t(width) << 32 | height;
    return true;
}

bool ClapHostServices::RequestShow(const clap::Host* host) {
    return Of(host).Check("gui.request_show", Threads::kHostThreads);
}

bool ClapHostServices::RequestHide(const clap::Host* host) {
    return Of(host).Check("gui.request_hide", Threads::kHostThreads);
}

void ClapHostServices::Closed(const clap::Host* host, bool) { Of(host).Check("gui.closed", Threads::kHostThreads); }

bool ClapHostServices::RegisterTimer(const clap::Host* host, std::uint32_t periodMs, clap::Id* id) {
    ClapHostServices& self = Of(host);
    if (!self.Check("timer_support.register_timer", Threads::kMain) || id == nullptr) return false;
    *id = self.nextTimerId_++;
    self.timers_.push_back({*id, periodMs});
    return true;
}

bool ClapHostServices::UnregisterTimer(const clap::Host* host, clap::Id id) {
    ClapHostServices& self = Of(host);
    if (!self.Check("timer_support.unregister_timer", Threads::kMain)) return false;
    // Removes the first timer with that id; an unknown id returns false.
    const auto found = std::find_if(self.timers_.begin(), self.timers_.end(), [&](const Timer& t) { return t.id == id; });
    if (found == self.timers_.end()) return false;
    self.timers_.erase(found);
    return true;
}

bool ClapHostServices::RegisterFd(const clap::Host* host, int fd, std::uint32_t flags) {
    ClapHostServices& self = Of(host);
    // Negative descriptors and ones already watched are refused; ModifyFd is the way to change a
    // watched descriptor's flags.
    if (!self.Check("posix_fd_support.register_fd", Threads::kMain) || fd < 0) return false;
    for (const WatchedFd& watched : self.fds_) {
        if (watched.fd == fd) return false;
    }
    self.fds_.push_back({fd, flags});
    return true;
}

bool ClapHostServices::ModifyFd(const clap::Host* host, int fd, std::uint32_t flags) {
    ClapHostServices& self = Of(host);
    if (!self.Check("posix_fd_support.modify_fd", Threads::kMain)) return false;
    for (WatchedFd& watched : self.fds_) {
        if (watched.fd != fd) continue;
        watched.flags = flags;
        return true;
    }
    return false;
}

bool ClapHostServices::UnregisterFd(const clap::Host* host, int fd) {
    ClapHostServices& self = Of(host);
    if (!self.Check("posix_fd_support.unregister_fd", Threads::kMain)) return false;
    const auto found = std::find_if(self.fds_.begin(), self.fds_.end(), [&](const WatchedFd& w) { return w.fd == fd; });
    if (found == self.fds_.end()) return false;
    self.fds_.erase(found);
    return true;
}
