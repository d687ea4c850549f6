/*
 * Maps an X keysym to the virtual-key code the editor's controls take: first through a table of
 * named keys, then by offsets into the keysym runs for digits, letters, keypad digits and F1 to
 * F12, with 0 for anything else.
 */
#include "platform/x11/KeyTranslation.h"

#include <X11/keysym.h>

namespace platform::x11 {

namespace {

struct KeyPair {
    unsigned long keysym;
    int virtualKey;
};

// The keypad arrows and keypad Enter share their codes with the main keys.
constexpr KeyPair kNamedKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},     {XK_Return, 0x0D},   {XK_KP_Enter, 0x0D},
    {XK_Escape, 0x1B},    {XK_space, 0x20},   {XK_Prior, 0x21},    {XK_Next, 0x22},
    {XK_End, 0x23},       {XK_Home, 0x24},    {XK_Left, 0x25},     {XK_Up, 0x26},
    {XK_Right, 0x27},     {XK_Down, 0x28},    {XK_Insert, 0x2D},   {XK_Delete, 0x2E},
    {XK_KP_Left, 0x25},   {XK_KP_Up, 0x26},   {XK_KP_Right, 0x27}, {XK_KP_Down, 0x28},
};

}  // namespace

int VirtualKeyOf(unsigned long keysym) {
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.keysym == keysym) return pair.virtualKey;
    }
    if (keysym >= XK_0 && keysym <= XK_9) return int('0' + (keysym - XK_0));
    // Both cases give the upper-case letter: XK_b and XK_B both give 'B'.
    if (keysym >= XK_a && keysym <= XK_z) return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return int('A' + (keysym - XK_A));
    // XK_KP_3 gives 0x60 + 3 = 0x63.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return int(0x60 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F12) return int(0x70 + (keysym - XK_F1));
    return 0;
}

}  // namespace platform::x11
