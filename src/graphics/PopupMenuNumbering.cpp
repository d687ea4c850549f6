/*
 * Number and ResolveChoice walk the menu tree in the same order and share a counter `next` passed
 * by reference through the recursion. So a number handed out by one leads the other back to the
 * same entry. Each level first takes one block of numbers for all its entries, then recurses into
 * its submenus.
 */
#include "graphics/PopupMenuNumbering.h"

#include <cstdio>

namespace popup_menu {

namespace {

std::vector<platform::NativeMenuItem> NumberFrom(const IMenuModel& menu, int& next) {
    std::vector<platform::NativeMenuItem> entries;
    entries.reserve(menu.items.size());
    int position = 1;
    for (const IMenuItem& item : menu.items) {
        platform::NativeMenuItem entry;
        entry.identifier = next++;
        entry.text = LabelOf(menu, position++, item.text);
        if (item.Has(kMenuItemSeparator)) {
            entry.separator = true;
        } else if (item.submenu) {
            entry.hasSubmenu = true;
        } else {
            entry.grayed = item.Has(kMenuItemGrayed);
            entry.disabled = item.Has(kMenuItemDisabled);
            entry.checked = item.Has(kMenuItemChecked);
        }
        entries.push_back(std::move(entry));
    }
    // Submenus are numbered in a second pass so that this level's block stays consecutive; a
    // separator's submenu is skipped, as ResolveFrom also skips it.
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const IMenuItem& item = menu.items[i];
        if (item.submenu && !item.Has(kMenuItemSeparator)) {
            entries[i].submenu = NumberFrom(*item.submenu, next);
        }
    }
    return entries;
}

IMenuModel* ResolveFrom(IMenuModel& menu, int identifier, int& next) {
    const int first = next;
    // Reserves this level's block exactly as NumberFrom does; e.g. three entries from 0 take 0 to
    // 2, and the first submenu's entries start at 3.
    next += int(menu.items.size());
    if (identifier >= first && identifier < next) {
        menu.chosenIndex = identifier - first;
        return &menu;
    }
    for (IMenuItem& item : menu.items) {
        if (!item.submenu || item.Has(kMenuItemSeparator)) continue;
        if (IMenuModel* found = ResolveFrom(*item.submenu, identifier, next)) return found;
    }
    return nullptr;
}

}  // namespace

std::string LabelOf(const IMenuModel& menu, int position, const std::string& text) {
    // Numbering 1 to 3 pads the position to that many digits, e.g. position 2 with numbering 2
    // gives "02: Open"; any other value leaves the text as it is.
    const char* format = menu.numbering == 1   ? "%1d: %s"
                         : menu.numbering == 2 ? "%02d: %s"
                         : menu.numbering == 3 ? "%03d: %s"
                                               : nullptr;
    if (!format) return text;
    // The first call only measures the label, the second writes it into a buffer with room for the
    // terminator, which is then cut off.
    const int size = std::snprintf(nullptr, 0, format, position, text.c_str());
    std::string label(std::size_t(size) + 1, '\0');
    std::snprintf(label.data(), label.size(), format, position, text.c_str());
    label.resize(std::size_t(size));
    return label;
}

std::vector<platform::NativeMenuItem> Number(const IMenuModel& menu) {
    int next = 0;
    return NumberFrom(menu, next);
}

IMenuModel* ResolveChoice(IMenuModel& menu, int identifier) {
    if (identifier < 0) return nullptr;
    int next = 0;
    return ResolveFrom(menu, identifier, next);
}

}  // namespace popup_menu
