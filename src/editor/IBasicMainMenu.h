#pragma once

#include "editor/IBasicPopupMenu.h"
#include "graphics/IMenuModel.h"

// The "Main Menu" button: shows the controller commands in a popup and runs the one chosen,
// through the editor's delegate.
class IBasicMainMenu : public IBasicPopupMenu {
public:
    explicit IBasicMainMenu(IEditorDelegate& plugin);

    void MenuAction(int x, int y, const IMouseKeys& keys) override;

    const IMenuModel& Menu() const { return mainMenu_; }

private:
    IMenuModel mainMenu_;
};
