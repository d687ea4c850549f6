#pragma once

namespace platform::x11 {

// SIGTERM, SIGINT and SIGHUP end the application only after it has saved. The handler only
// notes the signal; the main thread's event loop (woken by the interrupted wait, or at its
// next poll) ends, the application saves, and Reraise ends the process by the same signal,
// so that a parent sees it. The signals reach the main thread only: Install blocks them for
// the threads made after it, and AcceptOnThisThread opens the main thread again. One per
// process.
class ShutdownSignals {
public:
    static void Install();
    static void AcceptOnThisThread();
    // The signal that arrived, or 0.
    static int Received();
    // Restores the default action of `signal` and raises it. Returns only when the signal
    // does not end the process.
    static void Reraise(int signal);
};

}  // namespace platform::x11
