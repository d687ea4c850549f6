/*
 * Keeps the entry field's text, caret and selection anchor consistent: every edit first erases any
 * selection, then moves anchor and caret together so nothing stays selected. The constructor cuts
 * the text to the limit (a negative limit counts as 0) and selects all of it, so the first typed
 * character replaces it.
 */
#include "graphics/EntryText.h"

#include <algorithm>

EntryText::EntryText(std::string text, int maxLength)
    : text_(std::move(text)), maxLength_(std::max(maxLength, 0)) {
    if (int(text_.size()) > maxLength_) text_.resize(std::size_t(maxLength_));
    SelectAll();
}

bool EntryText::Insert(char character) {
    // Selected characters count as free room because they are erased first: with a limit of 7, a
    // text of 7 and 2 selected, room is 2.
    const int room = maxLength_ - int(text_.size()) + (SelectionEnd() - SelectionStart());
    if (room <= 0) return false;
    EraseSelection();
    text_.insert(std::size_t(caret_), 1, character);
    anchor_ = caret_ = caret_ + 1;
    return true;
}

void EntryText::Backspace() {
    if (HasSelection()) return EraseSelection();
    if (caret_ == 0) return;
    text_.erase(std::size_t(caret_ - 1), 1);
    anchor_ = caret_ = caret_ - 1;
}

void EntryText::Delete() {
    if (HasSelection()) return EraseSelection();
    if (caret_ < int(text_.size())) text_.erase(std::size_t(caret_), 1);
}

void EntryText::MoveCaret(int position, bool extendSelection) {
    caret_ = std::clamp(position, 0, int(text_.size()));
    if (!extendSelection) anchor_ = caret_;
}

void EntryText::SelectAll() {
    anchor_ = 0;
    caret_ = int(text_.size());
}

void EntryText::EraseSelection() {
    const int start = SelectionStart();
    text_.erase(std::size_t(start), std::size_t(SelectionEnd() - start));
    anchor_ = caret_ = start;
}
