/*
 * Lays the entries out top to bottom from inside the top frame, widens the menu to fit the widest
 * shown text, and hit-tests points against the stored rows.
 */
#include "graphics/PopupMenuLayout.h"

#include <algorithm>

PopupMenuLayout::PopupMenuLayout(const std::vector<platform::NativeMenuItem>& items,
                                 const TextWidth& textWidth)
    : items_(items) {
    int width = kMinimumWidth;
    int top = kFrame;
    for (const platform::NativeMenuItem& item : items) {
        const int height = item.separator ? kSeparatorHeight : kRowHeight;
        // The right edge is filled in after the loop, once the final width is known.
        entries_.push_back({kFrame, top, 0, top + height});
        top += height;
        if (item.separator) continue;
        // Separators add height but never width; e.g. a text 60 wide needs 24 + 60 + 24 + 6 = 114,
        // so the 120 minimum still holds.
        width = std::max(width, kCheckColumn + textWidth(Shown(item.text)) + kArrowColumn +
                                    2 * kFrame);
    }
    for (IBounds& entry : entries_) entry.right = width - kFrame;
    size_ = {0, 0, width, top + kFrame};
}

int PopupMenuLayout::EntryAt(int x, int y) const {
    if (!size_.Contains(x, y)) return -1;
    for (int i = 0; i < int(entries_.size()); ++i) {
        if (entries_[std::size_t(i)].Contains(x, y)) {
            return items_[std::size_t(i)].separator ? -1 : i;
        }
    }
    return -1;
}

ITextStyle PopupMenuLayout::TextStyle(const IRgba& colour) {
    ITextStyle style;
    style.size = 15;
    style.colour = colour;
    style.alignment = kAlignLeft;
    return style;
}

std::string PopupMenuLayout::Shown(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A trailing lone '&' is kept as written; "A&&B" shows "A&B" and "Sa&ve" shows "Save".
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}
