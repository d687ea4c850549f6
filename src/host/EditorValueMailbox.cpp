/*
 * Each index owns one bit, so repeated posts before TakeAll merge into one.
 */
#include "host/EditorValueMailbox.h"

bool EditorValueMailbox::Post(int index) {
    if (index < 0 || index >= kCapacity) return false;
    posted_.fetch_or(std::uint64_t{1} << index, std::memory_order_acq_rel);
    return true;
}
