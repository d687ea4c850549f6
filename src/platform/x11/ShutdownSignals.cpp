/*
 * Records SIGTERM, SIGINT and SIGHUP in one shared value that the main loop polls, and later ends
 * the process by the recorded signal. Install sets the handler and blocks the set on the calling
 * thread, AcceptOnThisThread unblocks it on the main thread, Received reads the note, and Reraise
 * restores the default action and delivers it.
 */
#include "platform/x11/ShutdownSignals.h"

#include <pthread.h>
#include <signal.h>

namespace platform::x11 {

namespace {

constexpr int kHandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t received = 0;

void NoteSignal(int signal) {
    // Only the first signal is kept; a later one never overwrites it, so Reraise ends the process
    // by the first.
    if (received == 0) received = signal;
}

sigset_t HandledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kHandledSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void ShutdownSignals::Install() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read of the script's standard input ends at the signal.
    action.sa_flags = 0;
    for (int signal : kHandledSignals) sigaction(signal, &action, nullptr);
    const sigset_t handled = HandledSet();
    // Threads made after this inherit the blocked mask.
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);
}

void ShutdownSignals::AcceptOnThisThread() {
    const sigset_t handled = HandledSet();
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

int ShutdownSignals::Received() { return received; }

void ShutdownSignals::Reraise(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

}  // namespace platform::x11
