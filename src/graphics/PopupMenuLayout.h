#pragma once

#include "graphics/GraphicsTypes.h"
#include "platform/WindowServices.h"

#include <functional>
#include <string>
#include <vector>

// Where a self-drawn popup menu puts one level of its entries: rows for entries, thin rows
// for separators, a check-mark column before the text and a submenu-arrow column after it,
// all inside a frame, at least kMinimumWidth wide and as wide as the widest text needs.
class PopupMenuLayout {
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kSeparatorHeight = 9;
    static constexpr int kCheckColumn = 24;
    static constexpr int kArrowColumn = 24;
    static constexpr int kFrame = 3;
    static constexpr int kMinimumWidth = 120;

    // The width of an entry's shown text in TextStyle(), as the platform draws it.
    using TextWidth = std::function<int(const std::string& shownText)>;

    PopupMenuLayout(const std::vector<platform::NativeMenuItem>& items, const TextWidth& textWidth);

    // The whole menu, frame included, from (0, 0).
    const IBounds& Size() const { return size_; }
    IBounds EntryBounds(int index) const { return entries_[std::size_t(index)]; }
    // The entry under the point, -1 for none or a separator.
    int EntryAt(int x, int y) const;

    static ITextStyle TextStyle(const IRgba& colour);
    // The text as shown: "&&" is one ampersand, a single "&" only marks the mnemonic.
    static std::string Shown(const std::string& text);

private:
    const std::vector<platform::NativeMenuItem>& items_;
    std::vector<IBounds> entries_;
    IBounds size_;
};
