#include "app/RtMidiPorts.h"

#include <rtmidi/RtMidi.h>

#include <vector>

namespace {

constexpr const char* kClientName = "Morvane Controller";
// Messages the input holds for the editor's next tick; a knob turned fast sends a few dozen.
constexpr unsigned kInputQueueSize = 1024;

std::vector<RtMidi::Api> CandidateApis(const std::string& wanted) {
    if (wanted == "alsa") return {RtMidi::LINUX_ALSA};
    if (wanted == "jack") return {RtMidi::UNIX_JACK};
#if defined(__WINDOWS_MM__)
    return {RtMidi::WINDOWS_MM};
#else
    return {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
#endif
}

template <typename Port>
std::vector<std::string> NamesOf(Port* port) {
    std::vector<std::string> names;
    if (!port) return names;
    try {
        const unsigned count = port->getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(port->getPortName(i));
    } catch (const RtMidiError&) {
        names.clear();
    }
    return names;
}

// Opens the port of that name on `port`; false with the reason.
template <typename Port>
bool OpenByName(Port& port, const std::string& name, const char* ownPortName,
                std::string& error) {
    const std::vector<std::string> names = NamesOf(&port);
    for (unsigned i = 0; i < names.size(); ++i) {
        if (names[i] != name) continue;
        try {
            port.closePort();
            port.openPort(i, ownPortName);
        } catch (const RtMidiError& failure) {
            error = failure.getMessage();
            return false;
        }
        if (port.isPortOpen()) return true;
        error = "the MIDI system refused it";
        return false;
    }
    error = "no such port";
    return false;
}

}  // namespace

RtMidiPorts::RtMidiPorts(const std::string& api, std::string& error) {
    error.clear();
    for (RtMidi::Api candidate : CandidateApis(api)) {
        try {
            auto output = std::make_unique<RtMidiOut>(candidate, kClientName);
            auto input = std::make_unique<RtMidiIn>(candidate, kClientName, kInputQueueSize);
            input->ignoreTypes(true, true, true);
            output_ = std::move(output);
            input_ = std::move(input);
            systemName_ = RtMidi::getApiDisplayName(candidate);
            return;
        } catch (const RtMidiError& failure) {
            error += RtMidi::getApiDisplayName(candidate) + ": " + failure.getMessage() + "\n";
        }
    }
    if (error.empty()) error = "no MIDI system";
}

RtMidiPorts::~RtMidiPorts() {
    CloseInput();
    CloseOutput();
}

std::vector<std::string> RtMidiPorts::OutputNames() { return NamesOf(output_.get()); }

std::vector<std::string> RtMidiPorts::InputNames() { return NamesOf(input_.get()); }

bool RtMidiPorts::OpenOutput(const std::string& name, std::string& error) {
    if (!output_) {
        error = "no MIDI system";
        return false;
    }
    return OpenByName(*output_, name, "out", error);
}

void RtMidiPorts::CloseOutput() {
    if (output_) output_->closePort();
}

bool RtMidiPorts::Send(const IMidiMessage& message) {
    if (!output_ || !output_->isPortOpen()) return false;
    const unsigned char bytes[] = {message.status, message.data1, message.data2};
    try {
        output_->sendMessage(bytes, sizeof bytes);
    } catch (const RtMidiError&) {
        return false;
    }
    return true;
}

bool RtMidiPorts::OpenInput(const std::string& name, std::string& error) {
    if (!input_) {
        error = "no MIDI system";
        return false;
    }
    return OpenByName(*input_, name, "in", error);
}

void RtMidiPorts::CloseInput() {
    if (input_) input_->closePort();
}

bool RtMidiPorts::NextReceived(IMidiMessage& message) {
    if (!input_) return false;
    do {
        try {
            input_->getMessage(&arrived_);
        } catch (const RtMidiError&) {
            return false;
        }
    } while (!arrived_.empty() && arrived_.size() > 3);  // system exclusive: not for the panel
    if (arrived_.empty()) return false;
    message = IMidiMessage{};
    message.status = arrived_[0];
    message.data1 = arrived_.size() > 1 ? arrived_[1] : 0;
    message.data2 = arrived_.size() > 2 ? arrived_[2] : 0;
    return true;
}
