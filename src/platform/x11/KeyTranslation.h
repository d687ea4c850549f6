#pragma once

namespace platform::x11 {

// The Windows virtual-key code of an X keysym, which is what the editor's controls are
// written for; 0 for a key that has none here.
int VirtualKeyOf(unsigned long keysym);

}  // namespace platform::x11
