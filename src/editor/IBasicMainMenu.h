#pragma once

#include "editor/IBasicPopupMenu.h"
#include "graphics/IMenuModel.h"

class MorvaneController;

// The "Main Menu" button: shows the controller commands in a popup and runs the one chosen,
// on the instance that owns this editor.
class IBasicMainMenu : public IBasicPopupMenu {
public:
    explicit IBasicMainMenu(MorvaneController& plugin);

    void MenuAction(int x, int y, const IMouseKeys& keys) override;

    const IMenuModel& Menu() const { return mainMenu_; }

private:
    MorvaneController& owner_;
    IMenuModel mainMenu_;
};
