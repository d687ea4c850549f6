#pragma once

#include "clap/ClapInterface.h"

#include <atomic>

struct ClapSequenceCounts;

// The host side of a CLAP sequence run: the host record the plugin is made with, under one
// of a few identities (every extension; none, as a host's probing instance; some), answering
// the plugin's calls as a host would and checking the rules of each. Any thread.
class ClapSequenceHost {
public:
    static constexpr int kIdentities = 4;

    explicit ClapSequenceHost(ClapSequenceCounts& counts);

    const clap::Host* Record() const { return &record_; }
    // Main thread, between instances: the identity the next instance meets.
    void Become(int identity) { identity_ = identity % kIdentities; }
    // While the calling thread is inside create_plugin, the plugin may not call the host.
    static void SetCreating(bool creating);
    // What the host told the plugin last; some of the plugin's requests depend on it.
    void SetActive(bool active) { active_ = active; }

    // The calling thread is the host's audio thread while a scope lives.
    class AudioScope {
    public:
        AudioScope();
        ~AudioScope();
        AudioScope(const AudioScope&) = delete;
        AudioScope& operator=(const AudioScope&) = delete;
    };
    static bool OnAudioThread();

    bool TakeCallbackRequest() { return callbackRequested_.exchange(false); }
    bool TakeFlushRequest() { return flushRequested_.exchange(false); }

private:
    static ClapSequenceHost& Of(const clap::Host* host);
    void Called(const clap::Host* host) const;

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

    ClapSequenceCounts& counts_;
    clap::Host record_{};
    std::atomic<int> identity_{0};
    std::atomic<bool> active_{false};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> flushRequested_{false};
};
