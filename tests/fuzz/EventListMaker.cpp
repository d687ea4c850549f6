/*
 * Builds VST event lists in ExactBlocks memory, each record sized to its kind so that a read past
 * it is caught. Make chooses a slot count and a declared count, then fills each slot through
 * MakeEvent. MakeEvent returns null, a MIDI record, a system-exclusive record from MakeSysex, or a
 * bare header of an unknown type. Every block stays with the ExactBlocks the maker was given.
 */
#include "EventListMaker.h"

#include <cstring>

using namespace vst;

VstEvents* EventListMaker::Make(std::mt19937_64& random, int& slots) {
    // One list in eight gets 0..299 slots, the rest get 0..5.
    slots = random() % 8 == 0 ? int(random() % 300) : int(random() % 6);
    // 16 header bytes, then exactly `slots` pointers, so a list with 0 or 1 slots is shorter than
    // the structure's declared array.
    auto* list = blocks_.MakeOf<VstEvents>(16 + sizeof(VstEvent*) * std::size_t(slots));
    // One list in sixteen declares -1..-5 events. Otherwise the count equals slots, or one fewer
    // in a quarter of non-empty lists: 5 slots declared as 4.
    list->numEvents = random() % 16 == 0 ? -int(random() % 5) - 1
                                         : slots - int(slots > 0 && random() % 4 == 0);
    VstEvent** events = list->events;  // as many as there are slots, not as declared
    for (int i = 0; i < slots; ++i) events[i] = MakeEvent(random);
    return list;
}

VstEvent* EventListMaker::MakeEvent(std::mt19937_64& random) {
    const unsigned kind = random() % 8;
    if (kind == 0) return nullptr;
    // Most offsets fall in 0..1023; one in eight is any 32-bit value, negative ones included.
    const VstInt32 delta = random() % 8 == 0 ? VstInt32(random()) : VstInt32(random() % 1024);
    if (kind <= 4) {
        auto* midi = blocks_.MakeOf<VstMidiEvent>(sizeof(VstMidiEvent));
        midi->type = kVstMidiType;
        midi->byteSize = sizeof(VstMidiEvent);
        midi->deltaFrames = delta;
        const std::uint64_t bytes = random();
        std::memcpy(midi->midiData, &bytes, sizeof midi->midiData);
        // Kinds 1 and 2 become control changes on a channel taken from bits 40-43 of the same
        // word, and kind 1 also gets a controller number below 128. Kinds 3 and 4 keep all their
        // random bytes.
        if (kind <= 2) midi->midiData[0] = char(0xB0 | (bytes >> 40 & 0x0F));
        if (kind == 1) midi->midiData[1] = char(midi->midiData[1] & 0x7F);
        return reinterpret_cast<VstEvent*>(midi);
    }
    if (kind <= 6) return MakeSysex(random, delta);
    // A kind the module does not know: only its header and the bytes it counts are there.
    const std::size_t extra = random() % 17;
    auto* header = blocks_.MakeOf<VstEvent>(16 + extra);
    header->type = VstInt32(random() % 2 ? random() : 2 + random() % 8);
    // A type drawn as MIDI or sysex is moved to 3, so the record stays of an unknown kind.
    if (header->type == kVstMidiType || header->type == kVstSysExType) header->type = 3;
    header->byteSize = VstInt32(extra);
    header->deltaFrames = delta;
    return header;
}

VstEvent* EventListMaker::MakeSysex(std::mt19937_64& random, VstInt32 delta) {
    auto* sysex = blocks_.MakeOf<VstMidiSysexEvent>(sizeof(VstMidiSysexEvent));
    sysex->type = kVstSysExType;
    sysex->byteSize = sizeof(VstMidiSysexEvent);
    sysex->deltaFrames = delta;
    const unsigned shape = random() % 4;
    if (shape == 0) {
        // Shape 0 has no dump at all: a count of zero or below, with a null pointer.
        sysex->dumpBytes = random() % 2 ? 0 : -int(random() % 100) - 1;
        sysex->sysexDump = nullptr;
        return reinterpret_cast<VstEvent*>(sysex);
    }
    // Shape 1 makes dumps of 0..3 bytes, shapes 2 and 3 dumps of 0..399. The framing bytes are set
    // only where there is room, so a 1-byte dump holds just the start byte.
    sysex->dumpBytes = int(random() % (shape == 1 ? 4 : 400));
    std::uint8_t* dump = blocks_.Make(std::size_t(sysex->dumpBytes));
    if (sysex->dumpBytes > 0) dump[0] = 0xF0;
    if (sysex->dumpBytes > 1) dump[sysex->dumpBytes - 1] = 0xF7;
    sysex->sysexDump = reinterpret_cast<char*>(dump);
    return reinterpret_cast<VstEvent*>(sysex);
}
