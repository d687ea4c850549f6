/*
 * Builds a Win32 popup menu from NativeMenuItem trees, recursing into submenus, and shows it at a
 * point in the owner's client coordinates. It returns the chosen identifier or -1, and destroys
 * the built menu on every path.
 */
#include "platform/win32/NativePopupMenu.h"

#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {

UINT FlagsOf(const NativeMenuItem& item) {
    if (item.separator) return MF_SEPARATOR;
    if (item.hasSubmenu) return MF_POPUP;
    UINT flags = MF_STRING;
    if (item.grayed) flags |= MF_GRAYED;
    if (item.disabled) flags |= MF_DISABLED;
    if (item.checked) flags |= MF_CHECKED;
    return flags;
}

}  // namespace

HMENU NativePopupMenu::Build(const std::vector<NativeMenuItem>& items) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (const NativeMenuItem& item : items) {
        UINT_PTR identifier = UINT_PTR(item.identifier);
        // For a submenu item, the identifier slot carries the child menu's handle, and the child
        // is destroyed along with its parent.
        if (item.hasSubmenu && !item.separator) {
            HMENU submenu = Build(item.submenu);
            if (!submenu) {
                DestroyMenu(menu);
                return nullptr;
            }
            identifier = reinterpret_cast<UINT_PTR>(submenu);
        }
        const std::wstring text = Widen(item.text);
        AppendMenuW(menu, FlagsOf(item), identifier, item.separator ? nullptr : text.c_str());
    }
    return menu;
}

int NativePopupMenu::Show(HWND owner, const std::vector<NativeMenuItem>& items, int x, int y) {
    if (!owner) return -1;
    HMENU menu = Build(items);
    if (!menu) return -1;
    POINT corner{x, y};
    ClientToScreen(owner, &corner);
    int chosen = -1;
    // The choice arrives as a posted WM_COMMAND, which PeekMessage removes so the owner never
    // handles it. A zero high word marks a menu command.
    if (TrackPopupMenu(menu, TPM_LEFTBUTTON, corner.x, corner.y, 0, owner, nullptr)) {
        MSG message;
        if (PeekMessageA(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
            HIWORD(message.wParam) == 0) {
            chosen = LOWORD(message.wParam);
        }
    }
    DestroyMenu(menu);
    return chosen;
}

}  // namespace platform::win32
