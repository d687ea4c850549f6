#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum MenuItemFlags : std::int32_t {
    kMenuItemGrayed = 1,
    kMenuItemDisabled = 2,
    kMenuItemChecked = 4,
    kMenuItemSeparator = 8,
};

struct IMenuModel;

// One entry of a popup menu.
struct IMenuItem {
    std::string text;
    std::int32_t flags = 0;
    std::unique_ptr<IMenuModel> submenu;

    bool Has(std::int32_t flag) const { return (flags & flag) != 0; }
};

// A popup menu: how its entries are numbered when shown (0 none; 1, 2 or 3 digits), the
// entry the user chose (-1 none) and the entries in order.
struct IMenuModel {
    std::int32_t numbering = 0;
    std::int32_t chosenIndex = -1;
    std::vector<IMenuItem> items;

    void AddItem(std::string text, std::int32_t flags = 0) {
        items.push_back(IMenuItem{std::move(text), flags, nullptr});
    }
    void AddSeparator() { AddItem("", kMenuItemSeparator); }
};
