/*
 * Collects what a plugin pushes into an output event list during one process or flush call, then
 * checks it. Begin resets the record and hands out record_, whose context points back at this
 * object, so the static TryPush can find it. TryPush copies each event's bytes up to its header
 * size and refuses once the room is used, noting the refusal. Check walks the copies in push
 * order, matching expected through events against a cursor and keeping open gestures in a set. The
 * calls must go Begin, then the plugin's call, then Check.
 */
#include "ClapOutputRecorder.h"

#include "ClapParamRanges.h"
#include "SequenceRequire.h"

#include <cstring>
#include <set>

namespace {

// Upper bound on a pushed event's header size; anything larger fails TryPush's size check.
constexpr std::uint32_t kLargestEvent = 4096;

// The bytes must hold at least sizeof(Event). TryPush ensures this for the header, and Check tests
// each exact size before copying a typed event. memcpy gives an aligned copy that reading through
// a cast would not.
template <typename Event>
Event Copy(const std::vector<std::uint8_t>& bytes) {
    Event event;
    std::memcpy(&event, bytes.data(), sizeof event);
    return event;
}

bool SameSysex(const clap::MidiSysexEvent& sysex, const ClapThroughEvent& expected) {
    if (sysex.size != expected.size) return false;
    // Equal sizes and the same pointer, or zero bytes, count as the same without reading;
    // otherwise both buffers must exist and match byte for byte, so a copied sysex also passes.
    if (sysex.buffer == expected.buffer || sysex.size == 0) return true;
    return sysex.buffer != nullptr && expected.buffer != nullptr &&
           std::memcmp(sysex.buffer, expected.buffer, sysex.size) == 0;
}

}  // namespace

// Must run before each call: room and refusal belong to one call only.
const clap::OutputEvents* ClapOutputRecorder::Begin(std::size_t room) {
    events_.clear();
    room_ = room;
    refused_ = false;
    return &record_;
}

bool ClapOutputRecorder::TryPush(const clap::OutputEvents* list, const clap::EventHeader* event) {
    Require(list != nullptr && list->ctx != nullptr && event != nullptr, "try_push gets its list and an event");
    // ctx is the recorder itself, set in record_ when the recorder was built.
    auto& self = *static_cast<ClapOutputRecorder*>(list->ctx);
    Require(event->size >= sizeof(clap::EventHeader) && event->size <= kLargestEvent, "an event pushed has a size");
    // At the room, every further push is refused. With room 2 the third push answers false; with
    // room 0 the first one does.
    if (self.events_.size() >= self.room_) {
        self.refused_ = true;
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(event);
    // Exactly event->size bytes are copied, so the check never reads the plugin's memory after the
    // call.
    self.events_.emplace_back(bytes, bytes + event->size);
    return true;
}

void ClapOutputRecorder::Check(std::uint32_t frames, const ClapParamRanges& ranges,
                               const std::vector<ClapThroughEvent>* through) const {
    // Only checked when `through` is given, since an unsorted input excuses any order.
    std::uint32_t lastTime = 0;
    std::size_t next = 0;  // the next event of `through` to go out
    // Parameter ids with a begun gesture not yet ended in this list.
    std::set<clap::Id> open;
    for (const std::vector<std::uint8_t>& bytes : events_) {
        const auto header = Copy<clap::EventHeader>(bytes);
        Require(header.spaceId == clap::kCoreEventSpaceId, "the plugin sends core events");
        // When the input was unsorted, `through` is null and output times may go back.
        Require(header.time >= lastTime || through == nullptr, "output events go out in time order");
        // frames 0 means a flush, which has no block to lie within.
        Require(frames == 0 || header.time < frames, "output events lie within the block");
        lastTime = header.time;
        switch (header.type) {
        case clap::kEventMidi: {
            Require(header.size == sizeof(clap::MidiEvent), "a MIDI event has its size");
            const auto midi = Copy<clap::MidiEvent>(bytes);
            Require(midi.portIndex == 0, "MIDI goes out on the one note port");
            // Consumes the next expected event only when it is plain MIDI with the same time and
            // the same three bytes; each expected event is matched at most once, in order.
            if (through != nullptr && next < through->size() && !(*through)[next].isSysex &&
                (*through)[next].time == header.time && std::memcmp((*through)[next].midi, midi.data, 3) == 0) {
                ++next;
                break;
            }
            // Any other MIDI must be the plugin's own control change, with both data bytes below
            // 0x80; with a null `through` anything passes.
            Require(through == nullptr || ((midi.data[0] & 0xF0) == 0xB0 && midi.data[1] < 0x80 && midi.data[2] < 0x80),
                    "MIDI of the panel's own is a control change; through MIDI keeps its order and time");
            break;
        }
        case clap::kEventMidiSysex: {
            Require(header.size == sizeof(clap::MidiSysexEvent), "a sysex event has its size");
            const auto sysex = Copy<clap::MidiSysexEvent>(bytes);
            Require(sysex.portIndex == 0, "sysex goes out on the one note port");
            // Unsorted input: sysex is not matched.
            if (through == nullptr) break;
            // No sysex of the plugin's own is allowed, so each one must be exactly the next
            // expected event.
            Require(next < through->size() && (*through)[next].isSysex && (*through)[next].time == header.time &&
                        SameSysex(sysex, (*through)[next]),
                    "sysex goes out as it came, in its order and at its time");
            ++next;
            break;
        }
        case clap::kEventParamValue: {
            Require(header.size == sizeof(clap::ParamValueEvent), "a parameter value event has its size");
            const auto value = Copy<clap::ParamValueEvent>(bytes);
            Require(ranges.Holds(value.paramId, value.value), "a value sent is of an announced parameter, in range");
            break;
        }
        case clap::kEventParamGestureBegin:
        case clap::kEventParamGestureEnd: {
            Require(header.size == sizeof(clap::ParamGestureEvent), "a gesture event has its size");
            const auto gesture = Copy<clap::ParamGestureEvent>(bytes);
            Require(ranges.IsAnnounced(gesture.paramId), "a gesture is of an announced parameter");
            if (header.type == clap::kEventParamGestureBegin) {
                // insert answers false when the id is already open, which fails the check.
                Require(open.insert(gesture.paramId).second, "a gesture begins once before it ends");
            } else {
                // Only when some push in this call was refused may an end come without its begin
                // in this list.
                Require(open.erase(gesture.paramId) == 1 || refused_, "a gesture ends after it began");
            }
            break;
        }
        default:
            Require(false, "the plugin sends MIDI, sysex, parameter values and gestures only");
        }
    }
    // After a refusal the plugin may have dropped any later event, so open gestures and unmatched
    // through events cannot count against it.
    if (refused_) return;
    Require(open.empty(), "every gesture begun ends in the same call");
    // The cursor must have reached the end: every expected MIDI and sysex event went out.
    Require(through == nullptr || next == through->size(), "every incoming MIDI event goes out");
}
