/*
 * Collects the events a plugin pushes during one process or flush call, turning each into a
 * printed line and checking size, order, block-range rules and the pairing of parameter gestures.
 * TryPush is the OutputEvents callback and finds the log through the list's ctx. Begin resets the
 * per-block state, and Print shows lines and broken rules afterwards. Gesture state spans blocks,
 * so EndSession reports gestures still open when the plugin goes.
 */
#include "ClapOutputLog.h"

#include "HostOutput.h"

#include <cstdio>
#include <cstring>

namespace {

// The biggest event this host copies; no core event comes near it.
constexpr std::uint32_t kLargestEvent = 4096;

template <typename Event>
Event Copy(const clap::EventHeader& header) {
    Event event{};
    std::memcpy(&event, &header, sizeof event);
    return event;
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// openGestures_ is not reset here, so a gesture may begin in one block and end in another.
void ClapOutputLog::Begin(std::uint32_t frames, std::size_t capacity) {
    frames_ = frames;
    capacity_ = capacity;
    lastTime_ = 0;
    lines_.clear();
    broken_.clear();
}

bool ClapOutputLog::TryPush(const clap::OutputEvents* list, const clap::EventHeader* event) {
    if (list == nullptr || event == nullptr) return false;
    return static_cast<ClapOutputLog*>(list->ctx)->Push(*event);
}

bool ClapOutputLog::Push(const clap::EventHeader& event) {
    // A full log refuses the event without noting a broken rule.
    if (lines_.size() >= capacity_) return false;
    if (event.size < sizeof(clap::EventHeader) || event.size > kLargestEvent) {
        broken_.push_back("an event of size " + std::to_string(event.size) + " was refused");
        return false;
    }
    // Out-of-order and out-of-block times are noted, but the event is still kept.
    if (event.time < lastTime_) {
        broken_.push_back("event " + std::to_string(lines_.size() + 1) + " at " + std::to_string(event.time) +
                          " comes after one at " + std::to_string(lastTime_));
    }
    // A frame count of 0 turns the block check off; with 256 frames, time 256 is already outside.
    if (frames_ > 0 && event.time >= frames_) {
        broken_.push_back("event " + std::to_string(lines_.size() + 1) + " at " + std::to_string(event.time) +
                          " lies outside the block of " + std::to_string(frames_));
    }
    lastTime_ = event.time;
    lines_.push_back("out " + std::to_string(event.time) + ": " + Describe(event));
    FollowGesture(event);
    return true;
}

void ClapOutputLog::FollowGesture(const clap::EventHeader& event) {
    const bool begins = event.type == clap::kEventParamGestureBegin;
    if (event.spaceId != clap::kCoreEventSpaceId || (!begins && event.type != clap::kEventParamGestureEnd) ||
        event.size < sizeof(clap::ParamGestureEvent)) {
        return;
    }
    const clap::Id id = Copy<clap::ParamGestureEvent>(event).paramId;
    // insert's second is false when the id was already open, which flags a repeated begin.
    if (begins && !openGestures_.insert(id).second) {
        broken_.push_back("a gesture-begin of " + std::to_string(id) + " while its gesture is open");
    } else if (!begins && openGestures_.erase(id) == 0) {
        broken_.push_back("a gesture-end of " + std::to_string(id) + " without its gesture-begin");
    }
}

bool ClapOutputLog::EndSession() {
    // Prints each gesture still open, then clears them and returns true only when none were open.
    for (const clap::Id id : openGestures_) {
        std::printf("host: output rule broken: the plugin went with the gesture of %u open\n", id);
    }
    const bool closed = openGestures_.empty();
    openGestures_.clear();
    return closed;
}

std::string ClapOutputLog::Describe(const clap::EventHeader& event) {
    // Events outside the core space are not decoded, only named by space.
    if (event.spaceId != clap::kCoreEventSpaceId) return "event of space " + std::to_string(event.spaceId);
    const auto sizeFits = [&](std::size_t size) { return event.size >= size; };
    switch (event.type) {
        case clap::kEventMidi:
            // A body shorter than its type needs breaks out of the switch to the too-short line at
            // the end.
            if (!sizeFits(sizeof(clap::MidiEvent))) break;
            {
                const auto midi = Copy<clap::MidiEvent>(event);
                return "midi " + HexBytes(midi.data, 3) + " port " + std::to_string(midi.portIndex);
            }
        case clap::kEventMidiSysex:
            if (!sizeFits(sizeof(clap::MidiSysexEvent))) break;
            {
                const auto sysex = Copy<clap::MidiSysexEvent>(event);
                // A sysex with no buffer or a length above kLargestEvent is not read.
                if (sysex.buffer == nullptr || sysex.size > kLargestEvent) return "sysex without bytes";
                return "sysex " + HexBytes(sysex.buffer, sysex.size) + " port " + std::to_string(sysex.portIndex);
            }
        case clap::kEventParamValue:
            if (!sizeFits(sizeof(clap::ParamValueEvent))) break;
            {
                const auto value = Copy<clap::ParamValueEvent>(event);
                return "param-value " + std::to_string(value.paramId) + " " + Format("%.6f", value.value);
            }
        case clap::kEventParamGestureBegin:
        case clap::kEventParamGestureEnd:
            if (!sizeFits(sizeof(clap::ParamGestureEvent))) break;
            return std::string(event.type == clap::kEventParamGestureBegin ? "gesture-begin " : "gesture-end ") +
                   std::to_string(Copy<clap::ParamGestureEvent>(event).paramId);
        case clap::kEventNoteOn:
        case clap::kEventNoteOff:
            if (!sizeFits(sizeof(clap::NoteEvent))) break;
            {
                const auto note = Copy<clap::NoteEvent>(event);
                return std::string(event.type == clap::kEventNoteOn ? "note-on " : "note-off ") +
                       std::to_string(note.channel) + " " + std::to_string(note.key) + Format(" %.6f", note.velocity);
            }
        default:
            return "event of type " + std::to_string(event.type) + " size " + std::to_string(event.size);
    }
    return "event of type " + std::to_string(event.type) + " too short (" + std::to_string(event.size) + " bytes)";
}

bool ClapOutputLog::Print() const {
    for (const std::string& line : lines_) std::printf("%s\n", line.c_str());
    for (const std::string& rule : broken_) std::printf("host: output rule broken: %s\n", rule.c_str());
    // True when the block broke no output rule.
    return broken_.empty();
}
