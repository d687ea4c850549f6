/*
 * Turns a fuzzer input into choices: bytes in order, big-endian words and wide values built from
 * them, and 0 for every read past the end.
 */
#include "ByteSource.h"

#include <cstring>

std::uint8_t ByteSource::Byte() { return Empty() ? 0 : data_[position_++]; }

std::uint32_t ByteSource::Word() {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | Byte();
    return word;
}

std::uint64_t ByteSource::Wide() { return std::uint64_t(Word()) << 32 | Word(); }

int ByteSource::Under(int count) {
    if (count < 2) return 0;
    // Counts up to 256 spend one byte, larger ones four.
    const std::uint32_t raw = count <= 256 ? Byte() : Word();
    return int(raw % std::uint32_t(count));
}

float ByteSource::AnyFloat() {
    const std::uint32_t bits = Word();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
