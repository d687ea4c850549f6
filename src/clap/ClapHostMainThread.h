#pragma once

#include "clap/ClapInterface.h"
#include "platform/HostMainThread.h"

#include <functional>

// The host's main thread as the editor's window is served on it: the connection watched
// through the host's posix-fd-support and the redraw timer through its timer-support, or, for
// a host without them, calls back through request_callback (`requestCall`, shared with the
// plugin's other requests; the plugin passes on_fd, on_timer and on_main_thread to the window).
class ClapHostMainThread final : public platform::HostMainThread {
public:
    ClapHostMainThread(const clap::Host* host, std::function<void()> requestCall);

    // Main thread, in init: the host's support (null where it has none).
    void UseHostSupport(const clap::HostTimerSupport* timers, const clap::HostPosixFdSupport* fds);
    // Main thread: whether a report of the host's is one this asked for.
    bool IsWatched(int fd) const { return watchedFd_ >= 0 && fd == watchedFd_; }
    bool IsTimer(clap::Id id) const { return timerId_ != clap::kInvalidId && id == timerId_; }

    bool Watch(int fd) override;
    void StopWatching(int fd) override;
    bool StartTimer(int periodMs) override;
    void StopTimer() override;
    void RequestCall() override { requestCall_(); }

private:
    const clap::Host* host_;
    std::function<void()> requestCall_;
    const clap::HostTimerSupport* timers_ = nullptr;
    const clap::HostPosixFdSupport* fds_ = nullptr;
    int watchedFd_ = -1;
    clap::Id timerId_ = clap::kInvalidId;
};
