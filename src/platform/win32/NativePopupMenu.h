#pragma once

#include "platform/WindowServices.h"

#include <windows.h>

#include <vector>

namespace platform::win32 {

// Builds a Win32 popup menu from the editor's numbered items, tracks it at a point of the
// owner's client area and reads back the chosen item from the WM_COMMAND the menu posts.
// Editor thread; modal.
class NativePopupMenu {
public:
    // The identifier of the chosen item, or -1 when the menu was dismissed or not made.
    static int Show(HWND owner, const std::vector<NativeMenuItem>& items, int x, int y);

private:
    static HMENU Build(const std::vector<NativeMenuItem>& items);
};

}  // namespace platform::win32
