#pragma once

#include "clap/ClapInterface.h"

#include <cstdint>
#include <vector>

// The events the script queued for the next process or flush call, handed to the plugin as
// a CLAP input event list sorted by time (events of equal time keep the script's order).
class ClapInputQueue {
public:
    void AddNote(bool isNoteOn, std::uint32_t time, int channel, int key, double velocity);
    void AddParamValue(std::uint32_t time, clap::Id id, double value);
    void AddGesture(bool isBegin, std::uint32_t time, clap::Id id);
    void AddMidi(std::uint32_t time, const std::vector<unsigned char>& bytes);
    void AddSysex(std::uint32_t time, const std::vector<unsigned char>& bytes);
    // A core event of any type with a zeroed body; false when `size` is shorter than a
    // header or longer than the queue holds.
    bool AddBlank(std::uint32_t time, std::uint16_t type, std::uint32_t size);

    std::size_t Count() const { return events_.size(); }
    // The list the plugin reads; valid until the queue changes.
    const clap::InputEvents* List();
    void Clear() { events_.clear(); }

private:
    struct Queued {
        union {
            clap::EventHeader header;
            clap::NoteEvent note;
            clap::ParamValueEvent paramValue;
            clap::ParamGestureEvent gesture;
            clap::MidiEvent midi;
            clap::MidiSysexEvent sysex;
        };
        std::vector<std::uint8_t> sysexBytes;

        Queued() : paramValue{} {}
    };

    Queued& Add(std::uint32_t time, std::uint16_t type, std::uint32_t size);
    static std::uint32_t Size(const clap::InputEvents* list);
    static const clap::EventHeader* Get(const clap::InputEvents* list, std::uint32_t index);

    std::vector<Queued> events_;
    clap::InputEvents list_{this, &Size, &Get};
};
