#include "editor/IBasicMainMenu.h"

#include "controller/ControllerCommands.h"
#include "controller/MorvaneController.h"
#include "graphics/IGraphics.h"

IBasicMainMenu::IBasicMainMenu(MorvaneController& plugin)
    : IBasicPopupMenu(plugin), owner_(plugin) {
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
}

// The item's position in the menu is the command. The check mark of "Always on top" flips
// with every pick, whether or not the window could follow.
void IBasicMainMenu::MenuAction(int, int, const IMouseKeys&) {
    IGraphics* graphics = Graphics();
    if (!graphics) return;
    const IMenuModel* chosen = graphics->ShowPopupMenu(mainMenu_, bounds_);
    if (chosen != &mainMenu_) return;
    const int command = mainMenu_.chosenIndex;
    if (command == kCmdAlwaysOnTop) {
        mainMenu_.items[kCmdAlwaysOnTop].flags ^= kMenuItemChecked;
    }
    ControllerCommands(owner_, *graphics).Run(command);
}
