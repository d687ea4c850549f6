#include "app/JackServerWatch.h"

#include <jack/jack.h>

namespace {
void Quiet(const char*) {}
}  // namespace

bool JackServerWatch::Open() {
    Close();
    // A server that does not run is the expected answer here, not an error to print.
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    client_ = jack_client_open(kClientName, JackNoStartServer, nullptr);
    jack_set_error_function(nullptr);
    jack_set_info_function(nullptr);
    if (!client_) return false;
    ended_.store(false, std::memory_order_release);
    jack_on_shutdown(client_, &JackServerWatch::OnShutdown, this);
    if (jack_activate(client_) != 0) {
        Close();
        return false;
    }
    return true;
}

void JackServerWatch::Close() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
}

void JackServerWatch::OnShutdown(void* watch) {
    static_cast<JackServerWatch*>(watch)->ended_.store(true, std::memory_order_release);
}
