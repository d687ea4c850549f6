/*
 * Collects CLAP input events in a vector of unions and serves them through InputEvents callbacks
 * whose ctx is this queue. Each Add method stamps a core-space header through Add and fills its
 * event's body. List sorts by time and sets sysex pointers, and Size and Get then read the sorted
 * vector.
 */
#include "ClapInputQueue.h"

#include <algorithm>

ClapInputQueue::Queued& ClapInputQueue::Add(std::uint32_t time, std::uint16_t type, std::uint32_t size) {
    Queued& queued = events_.emplace_back();
    queued.header.size = size;
    queued.header.time = time;
    queued.header.spaceId = clap::kCoreEventSpaceId;
    queued.header.type = type;
    queued.header.flags = 0;
    return queued;
}

bool ClapInputQueue::AddBlank(std::uint32_t time, std::uint16_t type, std::uint32_t size) {
    // The body stays as the Queued constructor zeroed it; the size may not exceed a
    // ParamValueEvent, the member that constructor clears.
    if (size < sizeof(clap::EventHeader) || size > sizeof(clap::ParamValueEvent)) return false;
    Add(time, type, size);
    return true;
}

void ClapInputQueue::AddNote(bool isNoteOn, std::uint32_t time, int channel, int key, double velocity) {
    Queued& queued = Add(time, isNoteOn ? clap::kEventNoteOn : clap::kEventNoteOff, sizeof(clap::NoteEvent));
    queued.note.noteId = -1;
    queued.note.portIndex = 0;
    queued.note.channel = std::int16_t(channel);
    queued.note.key = std::int16_t(key);
    queued.note.velocity = velocity;
}

void ClapInputQueue::AddParamValue(std::uint32_t time, clap::Id id, double value) {
    Queued& queued = Add(time, clap::kEventParamValue, sizeof(clap::ParamValueEvent));
    queued.paramValue.paramId = id;
    queued.paramValue.cookie = nullptr;
    queued.paramValue.noteId = -1;
    // -1 leaves note id, port, channel and key unspecified, CLAP's wildcard.
    queued.paramValue.portIndex = -1;
    queued.paramValue.channel = -1;
    queued.paramValue.key = -1;
    queued.paramValue.value = value;
}

void ClapInputQueue::AddGesture(bool isBegin, std::uint32_t time, clap::Id id) {
    Queued& queued = Add(time, isBegin ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd,
                         sizeof(clap::ParamGestureEvent));
    queued.gesture.paramId = id;
}

void ClapInputQueue::AddMidi(std::uint32_t time, const std::vector<unsigned char>& bytes) {
    Queued& queued = Add(time, clap::kEventMidi, sizeof(clap::MidiEvent));
    queued.midi.portIndex = 0;
    // Pads to three bytes with zeros and drops any beyond: {0x90, 60} becomes 90 3c 00.
    for (std::size_t i = 0; i < 3; ++i) queued.midi.data[i] = i < bytes.size() ? bytes[i] : 0;
}

void ClapInputQueue::AddSysex(std::uint32_t time, const std::vector<unsigned char>& bytes) {
    Queued& queued = Add(time, clap::kEventMidiSysex, sizeof(clap::MidiSysexEvent));
    queued.sysex.portIndex = 0;
    // The bytes are copied so the caller's vector may go; the pointer to them is set in List.
    queued.sysexBytes.assign(bytes.begin(), bytes.end());
    queued.sysex.size = std::uint32_t(bytes.size());
}

const clap::InputEvents* ClapInputQueue::List() {
    // stable_sort keeps script order on ties: times 5, 0, 5 come out as 0, then the first 5, then
    // the second.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Queued& a, const Queued& b) { return a.header.time < b.header.time; });
    for (Queued& queued : events_) {
        // Pointed here, after sorting, so the list refers to each event's current sysexBytes.
        if (queued.header.type == clap::kEventMidiSysex) queued.sysex.buffer = queued.sysexBytes.data();
    }
    return &list_;
}

std::uint32_t ClapInputQueue::Size(const clap::InputEvents* list) {
    return std::uint32_t(static_cast<const ClapInputQueue*>(list->ctx)->events_.size());
}

const clap::EventHeader* ClapInputQueue::Get(const clap::InputEvents* list, std::uint32_t index) {
    const auto& events = static_cast<const ClapInputQueue*>(list->ctx)->events_;
    // An index past the end yields null rather than reading out of range.
    return index < events.size() ? &events[index].header : nullptr;
}
