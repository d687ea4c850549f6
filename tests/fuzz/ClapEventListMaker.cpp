/*
 * Builds a CLAP input event list of random length in ExactBlocks blocks and, alongside, what the
 * plugin must pass on. Make draws the count and the times; MakeEvent draws each event's kind and
 * fills it through Allocate, whose header may claim fewer or more bytes than the type, and Put;
 * Expect appends to the caller's through vector. Size and Get serve the list through the record's
 * ctx.
 */
#include "ClapEventListMaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Sizes of the event types the plugin reads none of the fields of.
constexpr std::uint32_t kNoteExpressionSize = 40;
constexpr std::uint32_t kTransportSize = 104;
constexpr std::uint32_t kMidi2Size = 36;

constexpr double kOddValues[] = {0.0, -0.0, 1.0, -1.0, 0.5, 127.0, 128.0, 1e300, -1e300, 4294967296.0,
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};

double AnyDouble(std::mt19937_64& random) {
    // A quarter each: a listed odd value, 64 raw bits, a step of 1/999 in 0..1, or a whole number
    // in -4..135.
    switch (random() % 4) {
    case 0: return kOddValues[random() % std::size(kOddValues)];
    case 1: {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case 2: return double(random() % 1000) / 999.0;
    default: return double(int(random() % 140) - 4);
    }
}

std::int16_t Small(std::mt19937_64& random, int usual) {
    // One in eight -1, one in eight any 16-bit value, otherwise 0..usual-1.
    switch (random() % 8) {
    case 0: return -1;
    case 1: return std::int16_t(random());
    default: return std::int16_t(random() % std::uint64_t(usual));
    }
}

template <typename Event>
void Put(clap::EventHeader* target, const Event& event) {
    // Copies the body after the header, bounded by the header's declared size, so a header
    // claiming less than the type cuts the body short and the header's own fields stay.
    std::memcpy(reinterpret_cast<std::uint8_t*>(target) + sizeof(clap::EventHeader),
                reinterpret_cast<const std::uint8_t*>(&event) + sizeof(clap::EventHeader),
                std::min<std::size_t>(target->size, sizeof event) - sizeof(clap::EventHeader));
}

}  // namespace

const clap::InputEvents* ClapEventListMaker::Make(std::mt19937_64& random, std::uint32_t frames,
                                                  std::vector<ClapThroughEvent>& through, bool& sorted, int& count) {
    // Usually 0..7 events, one list in eight 0..199.
    count = random() % 8 == 0 ? int(random() % 200) : int(random() % 8);
    auto* list = blocks_.MakeOf<List>(sizeof(List));
    list->record = {list, &Size, &Get};
    list->count = std::uint32_t(count);
    // One list in sixteen declares 1..3 more events than it holds; Get answers null for those
    // indices.
    list->declared = list->count + (random() % 16 == 0 ? std::uint32_t(1 + random() % 3) : 0);
    list->events = blocks_.MakeOf<const clap::EventHeader*>(sizeof(void*) * std::size_t(count));
    // One list in 32 has its times in no order.
    sorted = random() % 32 != 0;
    // Keeps the moduli above zero for an empty block: frames 0 gives span 1.
    const std::uint32_t span = std::max<std::uint32_t>(frames, 1);
    std::uint32_t time = 0;
    for (int i = 0; i < count; ++i) {
        if (!sorted) {
            // Unsorted times fall anywhere in 0..span+7, now and then past the block's end.
            time = std::uint32_t(random() % (span + 8));
        } else if (random() % 3 != 0) {
            // Sorted times stay put one time in three, so equal times occur; a step is usually
            // under a quarter block (frames 64 steps 0..15), one in sixteen up to span + 63,
            // carrying times past the block.
            time += std::uint32_t(random() % (random() % 16 == 0 ? span + 64 : std::max<std::uint32_t>(span / 4, 1)));
        }
        clap::EventHeader* event = MakeEvent(random, time);
        list->events[i] = event;
        if (event != nullptr) Expect(*event, frames, through);
    }
    return &list->record;
}

clap::EventHeader* ClapEventListMaker::Allocate(std::mt19937_64& random, std::uint16_t type, std::uint32_t size) {
    // Now and then the header claims less or more than the type's size; the bytes behind it
    // are exactly the ones it claims.
    std::uint32_t declared = size;
    // One in ten a size counted up from the header's own; otherwise one in twenty the type's size
    // plus 0..23.
    if (random() % 10 == 0) declared = std::uint32_t(sizeof(clap::EventHeader) + random() % (size - 15));
    else if (random() % 20 == 0) declared = size + std::uint32_t(random() % 24);
    std::uint8_t* bytes = blocks_.Make(declared);
    for (std::uint32_t i = sizeof(clap::EventHeader); i < declared; ++i) bytes[i] = std::uint8_t(random());
    auto* header = reinterpret_cast<clap::EventHeader*>(bytes);
    header->size = declared;
    // One event in 24 gets a space id of 1..65535 in place of the core one, which Expect then
    // ignores.
    header->spaceId = random() % 24 == 0 ? std::uint16_t(1 + random() % 0xFFFF) : clap::kCoreEventSpaceId;
    header->type = type;
    header->flags = std::uint32_t(random() % 4);
    return header;
}

clap::EventHeader* ClapEventListMaker::MakeEvent(std::mt19937_64& random, std::uint32_t time) {
    clap::EventHeader* header = nullptr;
    // Out of 20: 0..6 raw MIDI, 7..8 system exclusive, 9..11 note on or off, 12..14 parameter
    // value or modulation, 15..19 other kinds or null.
    const unsigned kind = random() % 20;
    if (kind < 7) {
        header = Allocate(random, clap::kEventMidi, sizeof(clap::MidiEvent));
        clap::MidiEvent midi{};
        midi.portIndex = std::uint16_t(random() % 8 == 0 ? random() : 0);
        const std::uint64_t bytes = random();
        std::memcpy(midi.data, &bytes, sizeof midi.data);
        // 0..3 make a control change, mostly on channel 0, with controllers 40..57 half the time;
        // 4..5 a note on or off status; 6 keeps the random bytes.
        if (kind < 4) {
            midi.data[0] = std::uint8_t(0xB0 | (random() % 4 == 0 ? random() % 16 : 0));
            midi.data[1] = std::uint8_t(random() % 2 ? 40 + random() % 18 : random() % 128);
            midi.data[2] = std::uint8_t(random() % 128);
        } else if (kind < 6) {
            midi.data[0] = std::uint8_t((random() % 2 ? 0x90 : 0x80) | (random() % 16));
        }
        Put(header, midi);
    } else if (kind < 9) {
        header = Allocate(random, clap::kEventMidiSysex, sizeof(clap::MidiSysexEvent));
        clap::MidiSysexEvent sysex{};
        // Usually 0..11 bytes, one in four up to 599; one byte gets only 0xF0, two or more also
        // end in 0xF7.
        sysex.size = std::uint32_t(random() % 4 == 0 ? random() % 600 : random() % 12);
        std::uint8_t* dump = blocks_.Make(sysex.size);
        if (sysex.size > 0) dump[0] = 0xF0;
        if (sysex.size > 1) dump[sysex.size - 1] = 0xF7;
        // The buffer is null only for an empty dump, one time in sixteen.
        sysex.buffer = random() % 16 == 0 && sysex.size == 0 ? nullptr : dump;
        Put(header, sysex);
    } else if (kind < 12) {
        header = Allocate(random, std::uint16_t(random() % 2 ? clap::kEventNoteOn : clap::kEventNoteOff),
                          sizeof(clap::NoteEvent));
        clap::NoteEvent note{};
        note.noteId = random() % 2 ? -1 : std::int32_t(random());
        note.portIndex = Small(random, 2);
        note.channel = Small(random, 16);
        note.key = Small(random, 128);
        // Two in three a velocity on the 1/127 grid, the rest from AnyDouble, NaN included.
        note.velocity = random() % 3 ? double(random() % 128) / 127.0 : AnyDouble(random);
        Put(header, note);
    } else if (kind < 15) {
        header = Allocate(random, std::uint16_t(random() % 6 ? clap::kEventParamValue : clap::kEventParamMod),
                          sizeof(clap::ParamValueEvent));
        clap::ParamValueEvent value{};
        value.paramId = random() % 8 == 0 ? clap::Id(random()) : clap::Id(random() % 30);
        value.cookie = random() % 2 ? nullptr : reinterpret_cast<void*>(std::uintptr_t(random()));
        value.noteId = -1;
        value.portIndex = value.channel = value.key = -1;
        value.value = AnyDouble(random);
        Put(header, value);
    } else {
        // What is dropped: only the header and the bytes it claims are there.
        switch (random() % 7) {
        case 0: header = Allocate(random, clap::kEventNoteExpression, kNoteExpressionSize); break;
        case 1: header = Allocate(random, clap::kEventMidi2, kMidi2Size); break;
        case 2: header = Allocate(random, clap::kEventTransport, kTransportSize); break;
        case 3:
            header = Allocate(random, std::uint16_t(random() % 2 ? clap::kEventNoteChoke : clap::kEventNoteEnd),
                              sizeof(clap::NoteEvent));
            break;
        case 4:
            header = Allocate(random,
                              std::uint16_t(random() % 2 ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd),
                              sizeof(clap::ParamGestureEvent));
            break;
        // An unknown type of 13..65532 with a 16..63 byte size.
        case 5: header = Allocate(random, std::uint16_t(13 + random() % 0xFFF0), std::uint32_t(16 + random() % 48)); break;
        default: return nullptr;
        }
    }
    // One event in 64 takes a raw time in place of the drawn one.
    header->time = random() % 64 == 0 ? std::uint32_t(random()) : time;
    return header;
}

// What the plugin must pass on: raw MIDI and system exclusive as they came, note events as
// MIDI notes (velocity x 127 rounded, at least 1 for a note-on), within the block.
void ClapEventListMaker::Expect(const clap::EventHeader& event, std::uint32_t frames,
                                std::vector<ClapThroughEvent>& through) {
    // Nothing is expected from another space or at or past the block's end.
    if (event.spaceId != clap::kCoreEventSpaceId || event.time >= frames) return;
    ClapThroughEvent expected;
    expected.time = event.time;
    // Each kind is read only when the header claims its whole struct; shorter ones expect nothing.
    if (event.type == clap::kEventMidi && event.size >= sizeof(clap::MidiEvent)) {
        clap::MidiEvent midi;
        std::memcpy(&midi, &event, sizeof midi);
        std::memcpy(expected.midi, midi.data, 3);
    } else if (event.type == clap::kEventMidiSysex && event.size >= sizeof(clap::MidiSysexEvent)) {
        clap::MidiSysexEvent sysex;
        std::memcpy(&sysex, &event, sizeof sysex);
        expected.isSysex = true;
        expected.buffer = sysex.buffer;
        expected.size = sysex.size;
    } else if ((event.type == clap::kEventNoteOn || event.type == clap::kEventNoteOff) &&
               event.size >= sizeof(clap::NoteEvent)) {
        clap::NoteEvent note;
        std::memcpy(&note, &event, sizeof note);
        // Notes outside channels 0..15 or keys 0..127 expect nothing.
        if (note.channel < 0 || note.channel > 15 || note.key < 0 || note.key > 127) return;
        const bool isOn = event.type == clap::kEventNoteOn;
        const double velocity = std::isnan(note.velocity) ? 0.0 : std::clamp(note.velocity, 0.0, 1.0);
        expected.midi[0] = std::uint8_t((isOn ? 0x90 : 0x80) | note.channel);
        expected.midi[1] = std::uint8_t(note.key);
        // NaN counts as 0 and the rest is clamped to 0..1: 0.5 gives lround(63.5) = 64, and 0.002
        // gives 0, which a note-on lifts to 1.
        expected.midi[2] = std::uint8_t(std::max<long>(std::lround(velocity * 127.0), isOn ? 1 : 0));
    } else {
        return;
    }
    through.push_back(expected);
}

std::uint32_t ClapEventListMaker::Size(const clap::InputEvents* list) {
    // Answers the declared count, which may exceed the events held.
    return static_cast<const List*>(list->ctx)->declared;
}

const clap::EventHeader* ClapEventListMaker::Get(const clap::InputEvents* list, std::uint32_t index) {
    const List& self = *static_cast<const List*>(list->ctx);
    // Indices past the events held, including the extra declared ones, give null.
    return index < self.count ? self.events[index] : nullptr;
}
