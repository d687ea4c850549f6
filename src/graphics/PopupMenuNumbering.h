#pragma once

#include "graphics/IMenuModel.h"
#include "platform/WindowServices.h"

#include <vector>

// Turns a menu model into the numbered entries the platform shows, and a chosen number back
// into the menu that holds it. A menu's own entries take consecutive numbers from 0, then
// each submenu's entries follow, submenu by submenu in entry order, depth first; separators
// use up a number too.
namespace popup_menu {

std::vector<platform::NativeMenuItem> Number(const IMenuModel& menu);

// Sets the chosen entry of the menu that holds `identifier` and returns that menu; null when
// no entry has that number.
IMenuModel* ResolveChoice(IMenuModel& menu, int identifier);

// The text shown for an entry at 1-based `position` in its menu.
std::string LabelOf(const IMenuModel& menu, int position, const std::string& text);

}  // namespace popup_menu
