/*
 * Builds the main menu once, so each item's position equals its command number. On each press it
 * refreshes the two check marks from the live window and plugin state, shows the popup, and passes
 * the chosen position to the delegate.
 */
#include "editor/IBasicMainMenu.h"

#include "editor/MenuCommand.h"
#include "graphics/IEditorDelegate.h"
#include "graphics/IGraphics.h"

IBasicMainMenu::IBasicMainMenu(IEditorDelegate& plugin) : IBasicPopupMenu(plugin) {
    mainMenu_.AddItem("Always on top");
    mainMenu_.AddSeparator();
    mainMenu_.AddItem("Init Controller State");
    mainMenu_.AddItem("Load Controller State");
    mainMenu_.AddItem("Save Controller State");
    mainMenu_.AddSeparator();
    mainMenu_.AddItem("Transmit Controller State");
    mainMenu_.AddSeparator();
    mainMenu_.AddItem("&Preferences...");
    mainMenu_.AddItem("&Quit");
    mainMenu_.AddSeparator();
    mainMenu_.AddItem("&About");
    // The optional item comes last, so every earlier position stays the same whether or not it
    // exists.
    if (plugin.OffersTransmitOnProjectLoad()) {
        mainMenu_.AddSeparator();
        mainMenu_.AddItem("Transmit on project load");
    }
}

// The item's position in the menu is the command. The check mark of "Always on top" shows
// the band the editor's top-level window is in when the menu opens.
void IBasicMainMenu::MenuAction(int, int, const IMouseKeys&) {
    IGraphics* graphics = Graphics();
    if (!graphics) return;
    IMenuItem& topmostItem = mainMenu_.items[kCmdAlwaysOnTop];
    topmostItem.flags &= ~kMenuItemChecked;
    if (graphics->IsTopLevelTopmost()) topmostItem.flags |= kMenuItemChecked;
    // The item exists only if the constructor added it, so a position past the end means the
    // plugin did not offer it.
    if (std::size_t(kCmdTransmitOnProjectLoad) < mainMenu_.items.size()) {
        IMenuItem& transmitItem = mainMenu_.items[kCmdTransmitOnProjectLoad];
        transmitItem.flags &= ~kMenuItemChecked;
        if (Plugin()->TransmitsOnProjectLoad()) transmitItem.flags |= kMenuItemChecked;
    }
    const IMenuModel* chosen = graphics->ShowPopupMenu(mainMenu_, bounds_);
    // A dismissed popup, or one that reports a different menu, runs nothing.
    if (chosen != &mainMenu_) return;
    Plugin()->RunMenuCommand(mainMenu_.chosenIndex);
}
