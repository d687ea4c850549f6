/*
 * Decides one unit of a paste: control units below space and DEL are dropped before the field's
 * own test.
 */
#include "graphics/PasteFilter.h"

namespace paste_filter {

namespace {

constexpr unsigned kFirstPrintable = 0x20;
constexpr unsigned kDelete = 0x7f;

}  // namespace

bool Keeps(unsigned character, const FieldAccepts& fieldAccepts) {
    if (character < kFirstPrintable || character == kDelete) return false;
    return fieldAccepts(character);
}

}  // namespace paste_filter
