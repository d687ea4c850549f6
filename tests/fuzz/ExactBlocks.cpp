/*
 * Each block is a separate heap array, held until Clear or destruction.
 */
#include "ExactBlocks.h"

#include <cstring>

std::uint8_t* ExactBlocks::Make(std::size_t size, std::uint8_t fill) {
    blocks_.emplace_back(new std::uint8_t[size]);
    std::uint8_t* block = blocks_.back().get();
    std::memset(block, fill, size);
    return block;
}
