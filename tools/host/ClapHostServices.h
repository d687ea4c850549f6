#pragma once

#include "clap/ClapInterface.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The CLAP host record of the project's CLAP host and the host extensions a plugin may ask
// for: thread-check, log, params, state, gui, timer-support and posix-fd-support. It
// remembers what the plugin requested (a main-thread callback, a flush, a resize, timers,
// descriptors to watch) so that the script's "idle" step can answer it on the main thread, and
// it reports every call that breaks its thread rule or comes from inside create_plugin. It
// also notes each call a thread of the plugin's own makes, but for the three such a thread may
// need (get_extension, log, request_callback): the plugin's work with the host belongs on the
// host's threads. Extensions may be withheld, as a plainer host would.
//
// Threads: the script runs on the main thread and marks the calls it makes on the audio
// thread's behalf (AudioScope); thread-check answers by that role, so a thread the plugin
// starts itself is neither main nor audio.
class ClapHostServices {
public:
    enum class Role { kOther, kMain, kAudio };

    // The thread that calls this becomes the main thread.
    static void BecomeMainThread();
    static Role ThisThreadRole();
    // While it lives, the main thread acts as the audio thread.
    class AudioScope {
    public:
        AudioScope();
        ~AudioScope();
        AudioScope(const AudioScope&) = delete;
        AudioScope& operator=(const AudioScope&) = delete;

    private:
        Role previous_;
    };

    struct Timer {
        clap::Id id;
        std::uint32_t periodMs;
    };
    struct WatchedFd {
        int fd;
        std::uint32_t flags;
    };

    ClapHostServices();
    ClapHostServices(const ClapHostServices&) = delete;
    ClapHostServices& operator=(const ClapHostServices&) = delete;

    const clap::Host* Record() const { return &host_; }
    void SetTrace(bool trace) { trace_ = trace; }
    // True while the plugin is being created: it may not call the host then.
    void SetCreating(bool creating) { creating_ = creating; }
    // From the next get_extension on, the host does not offer the extension `id`.
    void Withhold(const std::string& id) { withheld_.push_back(id); }

    bool TakeCallbackRequest() { return callbackRequested_.exchange(false); }
    bool TakeFlushRequest() { return flushRequested_.exchange(false); }
    bool TakeRestartRequest() { return restartRequested_.exchange(false); }
    bool TakeProcessRequest() { return processRequested_.exchange(false); }
    // The last size the plugin asked for since the previous call, or false.
    bool TakeResizeRequest(std::uint32_t& width, std::uint32_t& height);
    bool TakeDirtyMark() { return dirty_.exchange(false); }
    const std::vector<Timer>& Timers() const { return timers_; }
    const std::vector<WatchedFd>& WatchedFds() const { return fds_; }
    int RuleBreaks() const { return ruleBreaks_.load(); }
    // Forgets the plugin's timers, descriptors and requests (a new instance).
    void Forget();

private:
    // Where a call of the plugin's may come from.
    enum class Threads {
        kAny,         // a thread of the plugin's own too
        kHostThreads, // any of the host's threads
        kNotAudio,    // any of the host's threads but the audio thread
        kMain,
    };

    static ClapHostServices& Of(const clap::Host* host);
    // Reports the call when it breaks its rule (or notes it); true when it may go on.
    bool Check(const char* function, Threads threads);
    bool Withheld(const char* id) const;

    static const void* GetExtension(const clap::Host* host, const char* id);
    static void RequestRestart(const clap::Host* host);
    static void RequestProcess(const clap::Host* host);
    static void RequestCallback(const clap::Host* host);
    static bool IsMainThread(const clap::Host* host);
    static bool IsAudioThread(const clap::Host* host);
    static void Log(const clap::Host* host, std::int32_t severity, const char* message);
    static void Rescan(const clap::Host* host, std::uint32_t flags);
    static void Clear(const clap::Host* host, clap::Id id, std::uint32_t flags);
    static void RequestFlush(const clap::Host* host);
    static void MarkDirty(const clap::Host* host);
    static void ResizeHintsChanged(const clap::Host* host);
    static bool RequestResize(const clap::Host* host, std::uint32_t width, std::uint32_t height);
    static bool RequestShow(const clap::Host* host);
    static bool RequestHide(const clap::Host* host);
    static void Closed(const clap::Host* host, bool wasDestroyed);
    static bool RegisterTimer(const clap::Host* host, std::uint32_t periodMs, clap::Id* id);
    static bool UnregisterTimer(const clap::Host* host, clap::Id id);
    static bool RegisterFd(const clap::Host* host, int fd, std::uint32_t flags);
    static bool ModifyFd(const clap::Host* host, int fd, std::uint32_t flags);
    static bool UnregisterFd(const clap::Host* host, int fd);

    void Trace(const std::string& text) const;

    clap::Host host_{};
    std::vector<std::string> withheld_;
    bool trace_ = false;
    bool creating_ = false;
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> flushRequested_{false};
    std::atomic<bool> restartRequested_{false};
    std::atomic<bool> processRequested_{false};
    std::atomic<bool> dirty_{false};
    std::atomic<std::uint64_t> resizeRequest_{0};  // width << 32 | height, 0 = none
    std::atomic<int> ruleBreaks_{0};
    std::vector<Timer> timers_;  // main thread only
    std::vector<WatchedFd> fds_;
    clap::Id nextTimerId_ = 1;
};
