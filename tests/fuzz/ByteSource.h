#pragma once

#include <cstddef>
#include <cstdint>

// The choices of a call sequence, read from a fuzzer's input front to back. Past the end
// every choice is 0, so that any input is a whole sequence.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return position_ >= size_; }
    std::uint8_t Byte();
    std::uint32_t Word();
    std::uint64_t Wide();
    // 0 .. count - 1 (0 when count < 2).
    int Under(int count);
    bool OneIn(int count) { return Under(count) == 0; }
    // A float from four bytes as they stand: NaNs, infinities and denormals included.
    float AnyFloat();

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
