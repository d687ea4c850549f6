/*
 * Wraps the host's timer and file-descriptor services for one plugin instance, remembering at most
 * one watched descriptor and one timer so that each can be unregistered later. UseHostSupport must
 * be called first. Until then, or when a host table lacks a needed function, Watch and StartTimer
 * return false and the caller can fall back to RequestCall, which just invokes the stored
 * callback.
 */
#include "clap/ClapHostMainThread.h"

ClapHostMainThread::ClapHostMainThread(const clap::Host* host, std::function<void()> requestCall)
    : host_(host), requestCall_(std::move(requestCall)) {}

void ClapHostMainThread::UseHostSupport(const clap::HostTimerSupport* timers, const clap::HostPosixFdSupport* fds) {
    // A table is kept only when both its register and unregister functions are present, so later
    // calls through timers_ and fds_ need no null checks on those members.
    const bool timersComplete = timers != nullptr && timers->registerTimer != nullptr && timers->unregisterTimer != nullptr;
    const bool fdsComplete = fds != nullptr && fds->registerFd != nullptr && fds->unregisterFd != nullptr;
    timers_ = timersComplete ? timers : nullptr;
    fds_ = fdsComplete ? fds : nullptr;
}

bool ClapHostMainThread::Watch(int fd) {
    // A second Watch fails while one descriptor is registered. The host is asked for read and
    // error readiness, 1 | 4 = 5.
    if (fds_ == nullptr || watchedFd_ >= 0 || !fds_->registerFd(host_, fd, clap::kFdRead | clap::kFdError)) return false;
    watchedFd_ = fd;
    return true;
}

void ClapHostMainThread::StopWatching(int fd) {
    // Only the descriptor that was registered is unregistered; any other fd is ignored.
    if (!IsWatched(fd)) return;
    fds_->unregisterFd(host_, fd);
    watchedFd_ = -1;
}

bool ClapHostMainThread::StartTimer(int periodMs) {
    clap::Id id = clap::kInvalidId;
    // For example, a periodMs of 0 or -5 fails before the host is called. A host that reports
    // success but leaves the id as kInvalidId is also treated as failure.
    if (timers_ == nullptr || timerId_ != clap::kInvalidId || periodMs <= 0 ||
        !timers_->registerTimer(host_, std::uint32_t(periodMs), &id) || id == clap::kInvalidId) {
        return false;
    }
    timerId_ = id;
    return true;
}

void ClapHostMainThread::StopTimer() {
    if (timerId_ == clap::kInvalidId) return;
    timers_->unregisterTimer(host_, timerId_);
    timerId_ = clap::kInvalidId;
}
