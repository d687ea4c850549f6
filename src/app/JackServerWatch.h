#pragma once

#include <atomic>

typedef struct _jack_client jack_client_t;

// Tells when the JACK server that the application's MIDI clients use has ended: JACK calls
// the shutdown callback of a client of the watch's own (it has no ports). RtMidi's clients
// cannot tell: their port lists go on answering from the dead server's memory.
class JackServerWatch {
public:
    JackServerWatch() = default;
    ~JackServerWatch() { Close(); }
    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

    // Starts watching the server that runs now; false, without a word on standard error,
    // when none runs.
    bool Open();
    // Closes the watching client. Close a dead server's clients before a new server runs:
    // closing them later breaks JACK's own bookkeeping.
    void Close();
    bool IsOpen() const { return client_ != nullptr; }
    // Any thread: the watched server has ended.
    bool ServerEnded() const { return ended_.load(std::memory_order_acquire); }

    static constexpr const char* kClientName = "Morvane Controller watch";

private:
    static void OnShutdown(void* watch);

    jack_client_t* client_ = nullptr;
    std::atomic<bool> ended_{false};
};
