/*
 * Writer side of the gesture counters: Begin and End move the begun and ended counts, Set bumps
 * the value count and keeps the latest value, and each marks its setting waiting for Deliver.
 */
#include "core/HostEditGestures.h"

void HostEditGestures::Begin(int index) {
    if (!InRange(index)) return;
    Written& written = written_[std::size_t(index)];
    const std::uint32_t begun = written.begun.load(std::memory_order_relaxed);
    // A gesture is open while begun differs from ended, so a second Begin does nothing.
    if (begun != written.ended.load(std::memory_order_relaxed)) return;
    written.begun.store(begun + 1, std::memory_order_release);
}

void HostEditGestures::Set(int index, double value) {
    if (!InRange(index)) return;
    Written& written = written_[std::size_t(index)];
    written.latest.store(value, std::memory_order_relaxed);
    // A plain load and store suffice because only one writer runs at a time.
    written.values.store(written.values.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    Changed(index);
}

void HostEditGestures::End(int index) {
    if (!InRange(index)) return;
    Written& written = written_[std::size_t(index)];
    const std::uint32_t begun = written.begun.load(std::memory_order_relaxed);
    if (begun == written.ended.load(std::memory_order_relaxed)) return;
    // Setting ended to begun closes the open gesture.
    written.ended.store(begun, std::memory_order_release);
    Changed(index);
}

void HostEditGestures::EndAll() {
    for (int index = 0; index < kMostSettings; ++index) End(index);
}

// Needs a nonzero word or it never stops; Deliver calls it only while bits remain, and 0b1000
// gives 3.
int HostEditGestures::LowestBit(std::uint32_t bits) {
    int index = 0;
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++index;
    }
    return index;
}
