#pragma once

#include <string>

// Where a program-file dialog of the application starts: its title, the file name it
// proposes and the folder it opens in.
struct ProgramFileDialog {
    std::string title;
    std::string path;
    std::string folder;
};

// What the main menu's "Preferences..." and "Quit" do where the panel runs as an application
// of its own, and how its Load and Save differ from the plugin's: titled dialogs that start
// where the last one ended, and a Load that sends only what it loaded. The plugin has none of
// this, and those items do nothing there. Editor thread.
class StandaloneCommands {
public:
    virtual ~StandaloneCommands() = default;
    virtual void ShowPreferences() = 0;
    virtual void Quit() = 0;
    virtual ProgramFileDialog LoadDialog() = 0;
    virtual ProgramFileDialog SaveDialog() = 0;
    // A program file was loaded or saved: the next dialogs start from it.
    virtual void ProgramFileUsed(const std::string& path) = 0;
};
