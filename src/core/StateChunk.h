#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A growable byte block with little-endian appends and reads that cannot run past the data:
// a read at a negative position, or with too few bytes left, yields 0 and the position -1.
class StateChunk {
public:
    void Clear() { bytes_.clear(); }
    void Resize(std::size_t size) { bytes_.resize(size, 0); }
    std::size_t Size() const { return bytes_.size(); }
    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }

    void PutInt32(std::int32_t value);
    void PutDouble(double value);

    // Each returns the position after the value, or -1.
    int GetInt32(int position, std::int32_t& value) const;
    int GetDouble(int position, double& value) const;

private:
    void PutBytes(const void* source, std::size_t count);
    bool HasBytes(int position, std::size_t count) const;

    std::vector<std::uint8_t> bytes_;
};
