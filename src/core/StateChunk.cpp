/*
 * Appends raw native-order bytes and reads them back with bounds checks; -1 on a short or negative
 * position lets callers chain reads and check once.
 */
#include "core/StateChunk.h"

#include <bit>
#include <cstring>

// Native order is used as the stored little-endian order, so other byte orders fail to build.
static_assert(std::endian::native == std::endian::little,
              "state chunks are stored in the machine's order, which is little-endian here");

void StateChunk::PutBytes(const void* source, std::size_t count) {
    const auto* first = static_cast<const std::uint8_t*>(source);
    bytes_.insert(bytes_.end(), first, first + count);
}

void StateChunk::PutInt32(std::int32_t value) { PutBytes(&value, sizeof value); }
void StateChunk::PutDouble(double value) { PutBytes(&value, sizeof value); }

bool StateChunk::HasBytes(int position, std::size_t count) const {
    // Subtracting instead of adding position and count avoids overflow.
    return position >= 0 && std::size_t(position) <= bytes_.size() &&
           bytes_.size() - std::size_t(position) >= count;
}

int StateChunk::GetInt32(int position, std::int32_t& value) const {
    // Set first, so a failed read still yields 0.
    value = 0;
    if (!HasBytes(position, sizeof value)) return -1;
    std::memcpy(&value, bytes_.data() + position, sizeof value);
    return position + int(sizeof value);
}

int StateChunk::GetDouble(int position, double& value) const {
    value = 0.0;
    if (!HasBytes(position, sizeof value)) return -1;
    std::memcpy(&value, bytes_.data() + position, sizeof value);
    return position + int(sizeof value);
}
