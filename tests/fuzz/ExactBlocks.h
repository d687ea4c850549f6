#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Host memory of exactly the size a call is given, held until the owner goes: a read or
// write one byte past it is a heap overflow that AddressSanitizer reports. A block of size 0
// is a valid address with no byte behind it.
class ExactBlocks {
public:
    std::uint8_t* Make(std::size_t size, std::uint8_t fill = 0xCD);
    template <typename T>
    T* MakeOf(std::size_t bytes) {
        return reinterpret_cast<T*>(Make(bytes, 0));
    }
    void Clear() { blocks_.clear(); }

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};
