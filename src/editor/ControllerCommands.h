#pragma once

#include "editor/MenuCommand.h"

#include <string>

#include "editor/ControllerCommandTarget.h"

class IGraphics;
class StandaloneCommands;

// The commands that act on the controller as a whole. They run on the editor thread, on the
// instance that owns the editor, and end before the menu returns.
class ControllerCommands {
public:
    ControllerCommands(ControllerCommandTarget& owner, IGraphics& graphics)
        : owner_(owner), graphics_(graphics) {}

    // Runs the command of a menu position; positions without a command do nothing.
    void Run(int command);

    void ToggleAlwaysOnTop();
    void InitState();
    void LoadState();
    void SaveState();
    void TransmitState();
    void About();

    static std::string AboutText();
    static std::string AboutCaption();
    // The application's About box.
    static std::string ApplicationAboutText();
    static std::string ApplicationAboutCaption();
    // The texts of the message boxes for a file that was not saved or not loaded.
    static std::string FailedSaveText(const std::string& path, const std::string& reason);
    static std::string FailedLoadText(const std::string& path, const std::string& reason);
    static std::string FailedLoadInApplicationText(const std::string& path,
                                                   const std::string& reason);

private:
    void LoadStateInApplication(StandaloneCommands& standalone);
    void ShowFileFailure(const std::string& text);

    ControllerCommandTarget& owner_;
    IGraphics& graphics_;
};
