/*
 * Moves through the entries by index. Step wraps around and skips separators, and Mnemonic
 * searches forward from the entry after the current one.
 */
#include "graphics/MenuNavigation.h"

#include <cctype>

int MenuNavigation::Step(int current, int direction) const {
    const int count = int(items_.size());
    if (count == 0) return current;
    int index = current;
    for (int tried = 0; tried < count; ++tried) {
        // From -1, Next lands on 0 and Previous on the last entry; adding count keeps the modulo
        // positive, so 0 stepping back among 5 entries gives 4.
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (!items_[std::size_t(index)].separator) return index;
    }
    // Reached only when every entry is a separator.
    return current;
}

MenuNavigation::MnemonicResult MenuNavigation::Mnemonic(int current, char letter) const {
    const char wanted = char(std::tolower(static_cast<unsigned char>(letter)));
    MnemonicResult result;
    int matches = 0;
    const int count = int(items_.size());
    for (int offset = 1; offset <= count; ++offset) {
        const int index = ((current < 0 ? -1 : current) + offset + count) % count;
        const platform::NativeMenuItem& item = items_[std::size_t(index)];
        if (item.separator || MnemonicOf(item.text) != wanted) continue;
        // The first match after current is kept.
        if (matches++ == 0) result.index = index;
    }
    result.unique = matches == 1;
    return result;
}

bool MenuNavigation::IsChoosable(int index) const {
    if (index < 0 || index >= int(items_.size())) return false;
    const platform::NativeMenuItem& item = items_[std::size_t(index)];
    return !item.separator && !item.grayed && !item.disabled;
}

char MenuNavigation::MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        // "&&" is a literal ampersand and is skipped; a trailing '&' has no letter after it.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}
