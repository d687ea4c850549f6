/*
 * Each post stores the slot's values before setting its bit with release, and TakeAll clears the
 * bits with acquire, so a taken bit sees at least the values written before it was set.
 */
#include "core/EditorValueMailbox.h"

namespace {
// Keeps the bit shift below 64, the width of the flag words.
bool Holds(int index) { return index >= 0 && index < EditorValueMailbox::kCapacity; }
}  // namespace

bool EditorValueMailbox::Post(int index, double position, double value) {
    if (!Holds(index)) return false;
    positions_[std::size_t(index)].store(position, std::memory_order_relaxed);
    values_[std::size_t(index)].store(value, std::memory_order_relaxed);
    moved_.fetch_or(std::uint64_t{1} << index, std::memory_order_release);
    return true;
}

bool EditorValueMailbox::PostShownValue(int index, double value) {
    if (!Holds(index)) return false;
    values_[std::size_t(index)].store(value, std::memory_order_relaxed);
    shown_.fetch_or(std::uint64_t{1} << index, std::memory_order_release);
    return true;
}

EditorValueMailbox::Taken EditorValueMailbox::TakeAll() {
    Taken taken;
    taken.moved = moved_.exchange(0, std::memory_order_acquire);
    // A row that moves also shows its value, so the moved bits join the shown set.
    taken.shown = shown_.exchange(0, std::memory_order_acquire) | taken.moved;
    return taken;
}

double EditorValueMailbox::Position(int index) const {
    return positions_[std::size_t(index)].load(std::memory_order_relaxed);
}

double EditorValueMailbox::Value(int index) const {
    return values_[std::size_t(index)].load(std::memory_order_relaxed);
}
