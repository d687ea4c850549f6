/*
 * Maps each followed controller number to a slot through a 128-entry table. Arrived packs the
 * latest matching control change into its slot with one atomic store. TakeLatest swaps every slot
 * to zero and rebuilds the messages from the packed bits.
 */
#include "app/MidiInputMailbox.h"

namespace {
constexpr std::uint8_t kControlChange = 0xB0;
}

MidiInputMailbox::MidiInputMailbox(const std::vector<int>& controllers)
    : slots_(std::make_unique<std::atomic<std::uint32_t>[]>(controllers.size())) {
    slotOf_.fill(-1);
    for (int controller : controllers) {
        // Out-of-range and repeated numbers are skipped, so slots follow the first appearance of
        // each number.
        if (controller < 0 || controller >= int(slotOf_.size()) ||
            slotOf_[std::size_t(controller)] >= 0) {
            continue;
        }
        slotOf_[std::size_t(controller)] = int(controllers_.size());
        controllers_.push_back(controller);
    }
    for (std::size_t i = 0; i < controllers_.size(); ++i) slots_[i].store(0);
}

void MidiInputMailbox::Arrived(const std::uint8_t* bytes, std::size_t size) {
    arrived_.fetch_add(1, std::memory_order_relaxed);
    // Only three-byte control changes with 7-bit data bytes go on.
    if (size != 3 || (bytes[0] & 0xF0) != kControlChange || bytes[1] >= 128 || bytes[2] >= 128) {
        return;
    }
    // The low nibble is channel 0..15 and channel_ is 1..16, so status 0xB3 matches channel 4.
    if ((bytes[0] & 0x0F) + 1 != channel_.load(std::memory_order_relaxed)) return;
    const int slot = slotOf_[bytes[1]];
    if (slot < 0) return;
    // Status 0xB3 with value 100 is stored as 0x1B364.
    slots_[std::size_t(slot)].store(kFresh | std::uint32_t(bytes[0]) << 8 | bytes[2],
                                    std::memory_order_release);
}

std::vector<IMidiMessage> MidiInputMailbox::TakeLatest() {
    std::vector<IMidiMessage> latest;
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        // The exchange empties the slot, so each value is taken once; kFresh lets a value of 0
        // still be taken.
        const std::uint32_t kept = slots_[i].exchange(0, std::memory_order_acquire);
        if (!(kept & kFresh)) continue;
        IMidiMessage message;
        message.status = std::uint8_t(kept >> 8);
        message.data1 = std::uint8_t(controllers_[i]);
        message.data2 = std::uint8_t(kept);
        latest.push_back(message);
    }
    return latest;
}

void MidiInputMailbox::Clear() {
    for (std::size_t i = 0; i < controllers_.size(); ++i) slots_[i].store(0);
}
