#pragma once

namespace platform {

// What the host reports back on its main thread, through WindowServices::HostReported.
enum class HostReport { kReadable, kTimer, kCall };

// The host's main thread, as a plugin format whose host runs an event loop offers it to an
// editor window that has none of its own (X11): the host watches a descriptor and runs a
// timer in its loop, or at least calls back when asked.
class HostMainThread {
public:
    virtual ~HostMainThread() = default;

    // Main thread. From now on the host reports `fd` readable (kReadable) until
    // StopWatching; false when it cannot.
    virtual bool Watch(int fd) = 0;
    virtual void StopWatching(int fd) = 0;
    // Main thread. From now on the host reports a tick (kTimer) about every `periodMs`
    // until StopTimer; false when it cannot.
    virtual bool StartTimer(int periodMs) = 0;
    virtual void StopTimer() = 0;
    // Any thread: the host reports once (kCall) on its main thread soon.
    virtual void RequestCall() = 0;
};

}  // namespace platform
