#pragma once

#include <functional>
#include <type_traits>

// What of a pasted text enters the value-entry field, on every platform: the characters the
// field accepts as typed ones, less every control character (C0 and DEL). A paste is no key
// press, so a backspace, tab or line break in the clipboard is dropped, not obeyed. `Text` is
// a string of UTF-8 bytes or of UTF-16 units, filtered unit by unit.
namespace paste_filter {

using FieldAccepts = std::function<bool(unsigned character)>;

bool Keeps(unsigned character, const FieldAccepts& fieldAccepts);

template <typename Text>
Text Filtered(const Text& pasted, const FieldAccepts& fieldAccepts) {
    Text kept;
    for (const auto character : pasted) {
        const auto code = static_cast<std::make_unsigned_t<typename Text::value_type>>(character);
        if (Keeps(code, fieldAccepts)) kept.push_back(character);
    }
    return kept;
}

}  // namespace paste_filter
