#include "controller/ControllerCommands.h"

#include "controller/MorvaneController.h"
#include "controller/StandaloneCommands.h"
#include "graphics/IGraphics.h"

namespace {

constexpr const char* kProgramExtension = "fxp";

}  // namespace

void ControllerCommands::Run(int command) {
    switch (command) {
    case kCmdAlwaysOnTop: ToggleAlwaysOnTop(); break;
    case kCmdInitState: InitState(); break;
    case kCmdLoadState: LoadState(); break;
    case kCmdSaveState: SaveState(); break;
    case kCmdTransmitState: TransmitState(); break;
    case kCmdAbout: About(); break;
    case kCmdPreferences:
        if (StandaloneCommands* standalone = owner_.Standalone()) standalone->ShowPreferences();
        break;
    case kCmdQuit:
        if (StandaloneCommands* standalone = owner_.Standalone()) standalone->Quit();
        break;
    default: break;
    }
}

// Another editor in the same window, or the host, may have changed the window's band since
// this editor last did: the command turns what the window really shows.
void ControllerCommands::ToggleAlwaysOnTop() {
    graphics_.SetTopLevelTopmost(!graphics_.IsTopLevelTopmost());
}

void ControllerCommands::InitState() {
    owner_.TransmitControllerState(true);
    ShowValuesInEditor();
}

// The dialog opens on the desktop every time: no earlier choice is remembered. A cancelled
// dialog or a file that does not load still sends the current settings; a file that does not
// load is named in a message box with the reason, a cancelled dialog says nothing.
void ControllerCommands::LoadState() {
    std::string path;
    std::string folder;
    graphics_.ChooseFile(path, platform::FileAction::kOpen, folder, kProgramExtension);
    std::string reason;
    const bool failed = !path.empty() && !owner_.LoadProgramFile(path, &reason);
    if (!path.empty() && !failed) ShowValuesInEditor();
    owner_.TransmitControllerState(false);
    if (failed) ShowFileFailure(FailedLoadText(path, reason));
}

void ControllerCommands::SaveState() {
    std::string path;
    std::string folder;
    graphics_.ChooseFile(path, platform::FileAction::kSave, folder, kProgramExtension);
    std::string reason;
    if (!path.empty() && !owner_.SaveProgramFile(path, &reason)) {
        ShowFileFailure(FailedSaveText(path, reason));
    }
}

void ControllerCommands::ShowFileFailure(const std::string& text) {
    graphics_.ShowMessage(text, AboutCaption(),
                          platform::kMessageBoxOk | platform::kMessageBoxIconError |
                              platform::kMessageBoxTopmost);
}

std::string ControllerCommands::FailedSaveText(const std::string& path, const std::string& reason) {
    return "The controller state was not saved to the file\n" + path + "\n\n" + reason + ".";
}

std::string ControllerCommands::FailedLoadText(const std::string& path, const std::string& reason) {
    return "The controller state was not loaded from the file\n" + path + "\n\n" + reason +
           ".\n\nThe current settings were transmitted instead.";
}

// The rows take the new values as after a restored state: handles and value texts agree,
// and the next press on a handle passes the value it shows. Nothing is sent for this.
void ControllerCommands::ShowValuesInEditor() {
    LockGuard guard(owner_.Lock());
    owner_.RefreshEditorControls();
}

void ControllerCommands::TransmitState() { owner_.TransmitControllerState(false); }

void ControllerCommands::About() {
    graphics_.ShowMessage(AboutText(), AboutCaption(),
                          platform::kMessageBoxOk | platform::kMessageBoxTopmost);
}

std::string ControllerCommands::AboutCaption() { return MorvaneController::kPluginName; }

std::string ControllerCommands::AboutText() {
    return AboutCaption() +
           "\n"
           "\n"
           "Version:\t\t1.0.0 (Jan 30 2019)\n"
           "\n"
           "Coded by: \tBrackenmoor\n"
           "\t\thttps://brackenmoor.example/morvane\n"
           "\t\tmorvane@brackenmoor.example\n"
           "\n"
           "Copyright (C) 2019 Brackenmoor. All rights reserved.";
}
