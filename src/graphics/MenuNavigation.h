#pragma once

#include "platform/WindowServices.h"

#include <vector>

// Keyboard movement through one level of a popup menu, as in a Windows menu: Up and Down
// skip separators and wrap around, a mnemonic letter ("&A") picks its entry when it is the
// only one with that letter and otherwise moves to the next entry that has it.
class MenuNavigation {
public:
    explicit MenuNavigation(const std::vector<platform::NativeMenuItem>& items) : items_(items) {}

    // The entry after `current` (-1: none highlighted yet); `current` when there is none.
    int Next(int current) const { return Step(current, +1); }
    int Previous(int current) const { return Step(current, -1); }

    struct MnemonicResult {
        int index = -1;       // the entry found, -1 when none has the letter
        bool unique = false;  // the only entry with the letter: it is chosen at once
    };
    MnemonicResult Mnemonic(int current, char letter) const;

    // Whether the entry can be chosen (not a separator, not grayed or disabled).
    bool IsChoosable(int index) const;
    // The letter after the first single "&" of the text, lower case; 0 when none.
    static char MnemonicOf(const std::string& text);

private:
    int Step(int current, int direction) const;

    const std::vector<platform::NativeMenuItem>& items_;
};
