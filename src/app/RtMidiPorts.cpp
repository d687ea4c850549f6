/*
 * Implements the MIDI ports on RtMidi. The constructor tries the candidate APIs in order and keeps
 * the first one whose output and input clients can be made. Both clients report errors into the
 * one lastReport_ string, and bytes that arrive go from RtMidi's callback to whatever mailbox
 * ReceiveInto set. Under JACK a server watch decides stopped_: SystemStopped drops the clients
 * when the server ends, and RestartSystem makes them again on the same API.
 */
#include "app/RtMidiPorts.h"

#include "app/MidiInputMailbox.h"
#include "app/OwnMidiClients.h"

#include <rtmidi/RtMidi.h>

#if !defined(_WIN32)
#include "app/JackServerWatch.h"

#include <unistd.h>
#endif

#include <vector>

namespace {

// An explicit "alsa" or "jack" gives only that API, so nothing else is tried; any other string,
// the empty one included, falls through to the platform's list.
std::vector<RtMidi::Api> CandidateApis(const std::string& wanted) {
    if (wanted == "alsa") return {RtMidi::LINUX_ALSA};
    if (wanted == "jack") return {RtMidi::UNIX_JACK};
#if defined(__WINDOWS_MM__)
    return {RtMidi::WINDOWS_MM};
#else
    // Without the sequencer's device ALSA cannot work, and trying it prints its complaints.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) return {RtMidi::UNIX_JACK};
    // The order matters: the constructor stops at the first API whose clients are made, so ALSA
    // wins whenever the sequencer device can be used.
    return {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
#endif
}

// The system's own name (RtMidi calls JACK "Jack").
std::string SystemNameOf(RtMidi::Api api) {
    return api == RtMidi::UNIX_JACK ? "JACK" : RtMidi::getApiDisplayName(api);
}

// RtMidi reports through this instead of printing and throwing; the text of the last
// report is the reason given when an open fails.
void KeepReport(RtMidiError::Type, const std::string& text, void* lastReport) {
    *static_cast<std::string*>(lastReport) = text;
}

// A null client gives an empty list, which is how a system without clients (dropped, or never
// made) lists no ports.
template <typename Port>
std::vector<std::string> NamesOf(Port* port) {
    std::vector<std::string> names;
    if (!port) return names;
    const unsigned count = port->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port->getPortName(i));
    return names;
}

// Opens the port of that name on `port`; false with the reason.
template <typename Port>
bool OpenByName(Port& port, const std::string& name, const char* ownPortName,
                std::string& lastReport, std::string& error) {
    // Names must match exactly, and the first match by index is the one opened.
    const std::vector<std::string> names = NamesOf(&port);
    for (unsigned i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        // The report is cleared so that one left over from earlier cannot be taken as this open's
        // reason.
        lastReport.clear();
        // Closing first lets a client that already holds a port move to the chosen one.
        port.closePort();
        port.openPort(i, ownPortName);
        if (port.isPortOpen()) return true;
        error = lastReport.empty() ? "the MIDI system refused it" : lastReport;
        return false;
    }
    error = "no such port";
    return false;
}

}  // namespace

// `error` is cleared and then gains one line per API that threw. Success on a later candidate
// returns at once and leaves the earlier lines in `error`, so a caller has to check SystemName as
// well to know whether a system works.
RtMidiPorts::RtMidiPorts(const std::string& api, std::string& error) {
    error.clear();
    for (RtMidi::Api candidate : CandidateApis(api)) {
        if (MakeClients(candidate, error)) return;
    }
    if (error.empty()) error = "no MIDI system";
}

RtMidiPorts::~RtMidiPorts() { DropClients(); }

// The API travels as an int so the header needs no RtMidi include; it is kept in api_ for
// RestartSystem.
bool RtMidiPorts::MakeClients(int api, std::string& error) {
    const auto candidate = RtMidi::Api(api);
#if !defined(_WIN32)
    if (candidate == RtMidi::UNIX_JACK) {
        if (!jackWatch_) jackWatch_ = std::make_unique<JackServerWatch>();
        // RtMidi would take a missing server for one without ports, and say so at length.
        // Without a server, JACK counts as stopped: the ports connect once one runs.
        if (!jackWatch_->Open()) {
            // This counts as success but means stopped: there are no clients, so names are empty
            // and opens fail with "no MIDI system" until RestartSystem finds a server.
            api_ = api;
            systemName_ = SystemNameOf(candidate);
            stopped_ = true;
            return true;
        }
    }
#endif
    // Both clients are built in locals first, so a throw from the input leaves output_ and input_
    // as they were.
    try {
        auto output = std::make_unique<RtMidiOut>(candidate, OwnMidiClients::kOutput);
        auto input = std::make_unique<RtMidiIn>(candidate, OwnMidiClients::kInput);
        output->setErrorCallback(&KeepReport, &lastReport_);
        input->setErrorCallback(&KeepReport, &lastReport_);
        // Drops SysEx, timing and active-sensing messages, so the mailbox sees only short channel
        // messages.
        input->ignoreTypes(true, true, true);
        // The callback runs on RtMidi's thread with this object as its data.
        input->setCallback(&RtMidiPorts::Received, this);
        output_ = std::move(output);
        input_ = std::move(input);
    } catch (const RtMidiError& failure) {
        error += SystemNameOf(candidate) + ": " + failure.getMessage() + "\n";
        return false;
    }
    api_ = api;
    systemName_ = SystemNameOf(candidate);
    return true;
}

// The input client goes first, then the output; the JACK watch is closed but kept, so MakeClients
// can open it again.
void RtMidiPorts::DropClients() {
    input_.reset();
    output_.reset();
#if !defined(_WIN32)
    if (jackWatch_) jackWatch_->Close();
#endif
}

// Runs on RtMidi's input thread. The mailbox pointer is read atomically, and nothing is delivered
// until ReceiveInto has set it.
void RtMidiPorts::Received(double, std::vector<unsigned char>* bytes, void* ports) {
    MidiInputMailbox* mailbox = static_cast<RtMidiPorts*>(ports)->mailbox_.load();
    if (mailbox && bytes) mailbox->Arrived(bytes->data(), bytes->size());
}

// Polled at each tick. Under JACK the end of the server sets stopped_ once and drops both clients;
// the flag stays set until RestartSystem succeeds.
bool RtMidiPorts::SystemStopped() {
#if !defined(_WIN32)
    if (!stopped_ && jackWatch_ && jackWatch_->IsOpen() && jackWatch_->ServerEnded()) {
        stopped_ = true;
        DropClients();
    }
#endif
    return stopped_;
}

// A running system counts as success. On failure stopped_ is set again so that the next check
// retries; the reason is discarded.
bool RtMidiPorts::RestartSystem() {
    if (!stopped_) return true;
    stopped_ = false;
    std::string error;
    if (!MakeClients(api_, error)) stopped_ = true;
    return !stopped_;
}

std::vector<std::string> RtMidiPorts::OutputNames() { return NamesOf(output_.get()); }

std::vector<std::string> RtMidiPorts::InputNames() { return NamesOf(input_.get()); }

bool RtMidiPorts::OpenOutput(const std::string& name, std::string& error) {
    if (!output_) {
        error = "no MIDI system";
        return false;
    }
    return OpenByName(*output_, name, "out", lastReport_, error);
}

void RtMidiPorts::CloseOutput() {
    if (output_) output_->closePort();
}

// The three bytes go out as one message, and any trouble is reported through KeepReport, so an
// empty lastReport_ afterwards means the port took it.
bool RtMidiPorts::Send(const IMidiMessage& message) {
    if (!output_ || !output_->isPortOpen()) return false;
    const unsigned char bytes[] = {message.status, message.data1, message.data2};
    lastReport_.clear();
    output_->sendMessage(bytes, sizeof bytes);
    return lastReport_.empty();
}

bool RtMidiPorts::OpenInput(const std::string& name, std::string& error) {
    if (!input_) {
        error = "no MIDI system";
        return false;
    }
    return OpenByName(*input_, name, "in", lastReport_, error);
}

void RtMidiPorts::CloseInput() {
    if (input_) input_->closePort();
}
