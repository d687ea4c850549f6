#pragma once

// The codes of the main menu's commands: each is the item's position in the menu.
enum ControllerCommand : int {
    kCmdAlwaysOnTop = 0,
    kCmdInitState = 2,
    kCmdLoadState = 3,
    kCmdSaveState = 4,
    kCmdTransmitState = 6,
    kCmdPreferences = 8,
    kCmdQuit = 9,
    kCmdAbout = 11,
    kCmdTransmitOnProjectLoad = 13,  // the CLAP plugin's menu only
};
