#pragma once

#include "graphics/MenuNavigation.h"
#include "graphics/PopupMenuLayout.h"
#include "platform/WindowServices.h"
#include "platform/x11/ModalEvents.h"
#include "platform/x11/OffscreenCanvas.h"

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace platform::x11 {

// The editor's own popup menu: X11 has none. An override-redirect window (no frame, above
// everything) that holds the pointer and the keyboard while it is open, draws its entries
// with check marks and separators, and answers the pointer, Up, Down, Left, Right, Enter,
// Escape and mnemonic letters as a Windows menu does. A press outside closes it.
class PopupMenuWindow {
public:
    // What Run returns besides a chosen identifier.
    static constexpr int kDismissed = -1;  // closed by a press outside or Escape at the top
    static constexpr int kBack = -2;       // a submenu closed by Escape or Left

    PopupMenuWindow(Display* display, ModalEvents& events, const std::vector<NativeMenuItem>& items,
                    bool isSubmenu);
    ~PopupMenuWindow();
    PopupMenuWindow(const PopupMenuWindow&) = delete;
    PopupMenuWindow& operator=(const PopupMenuWindow&) = delete;

    // Shows the menu with its top-left corner at the screen point (kept on the screen) and
    // waits: the identifier of the chosen entry, kDismissed or kBack.
    int Run(int screenX, int screenY);

private:
    void Draw();
    void Highlight(int index);
    bool Grab();
    // The result of choosing `index`: an identifier, a submenu's result, or 0x7fffffff to
    // stay open.
    int Choose(int index);
    int HandleKey(XKeyEvent& key);
    int HandleButton(const XButtonEvent& button);

    Display* display_;
    ModalEvents& events_;
    const std::vector<NativeMenuItem>& items_;
    MenuNavigation navigation_;
    bool isSubmenu_;
    Window window_ = None;
    OffscreenCanvas canvas_;
    std::optional<PopupMenuLayout> layout_;
    int screenX_ = 0;
    int screenY_ = 0;
    int highlighted_ = -1;
    bool pointerWasInside_ = false;
};

}  // namespace platform::x11
