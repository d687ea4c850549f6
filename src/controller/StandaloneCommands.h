#pragma once

// What the main menu's "Preferences..." and "Quit" do where the panel runs as an application
// of its own. The plugin has none, and those items do nothing there. Editor thread.
class StandaloneCommands {
public:
    virtual ~StandaloneCommands() = default;
    virtual void ShowPreferences() = 0;
    virtual void Quit() = 0;
};
