#pragma once

#include <string>

// The text of the editor's own value-entry field and the user's place in it, as the Windows
// edit control keeps them: a selection from `anchor` to `caret`, typing replaces the selection,
// at most `maxLength` characters. Texts are single-byte (the field takes digits, signs and the
// decimal point); the caller filters each character before it arrives here.
class EntryText {
public:
    EntryText(std::string text, int maxLength);

    const std::string& Text() const { return text_; }
    int Caret() const { return caret_; }
    int SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    int SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }

    // False when the field is full and nothing is selected to make room.
    bool Insert(char character);
    void Backspace();
    void Delete();
    void MoveCaret(int position, bool extendSelection);
    void SelectAll();

private:
    void EraseSelection();

    std::string text_;
    int maxLength_;
    int anchor_ = 0;
    int caret_ = 0;
};
