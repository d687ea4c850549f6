#include "editor/ControllerCommands.h"

#include "core/ControllerCore.h"
#include "editor/StandaloneCommands.h"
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
    case kCmdTransmitOnProjectLoad: owner_.ToggleTransmitOnProjectLoad(); break;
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
    owner_.ShowValuesInEditor();
}

// The plugin's dialog opens on the desktop every time: no earlier choice is remembered. In the
// VST 2.4 module a cancelled dialog or a file that does not load still sends the current
// settings; the CLAP plugin then sends nothing. A file that does not load is named in a
// message box with the reason, a cancelled dialog says nothing.
void ControllerCommands::LoadState() {
    if (StandaloneCommands* standalone = owner_.Standalone()) {
        LoadStateInApplication(*standalone);
        return;
    }
    std::string path;
    std::string folder;
    graphics_.ChooseFile(path, platform::FileAction::kOpen, folder, kProgramExtension);
    std::string reason;
    const bool failed = !path.empty() && !owner_.LoadProgramFile(path, &reason);
    if (!path.empty() && !failed) owner_.ShowValuesInEditor();
    const bool transmits = owner_.TransmitsAfterFailedLoad() || (!path.empty() && !failed);
    if (transmits) owner_.TransmitControllerState(false);
    if (failed) {
        ShowFileFailure(transmits ? FailedLoadText(path, reason) : FailedLoadInApplicationText(path, reason));
    }
}

// In the application nothing is sent unless a file was loaded: with no input port the panel
// does not follow the synthesizer, and sending would overwrite a sound set at its own knobs.
void ControllerCommands::LoadStateInApplication(StandaloneCommands& standalone) {
    ProgramFileDialog dialog = standalone.LoadDialog();
    graphics_.ChooseFile(dialog.path, platform::FileAction::kOpen, dialog.folder,
                         kProgramExtension, dialog.title);
    if (dialog.path.empty()) return;
    std::string reason;
    if (!owner_.LoadProgramFile(dialog.path, &reason)) {
        ShowFileFailure(FailedLoadInApplicationText(dialog.path, reason));
        return;
    }
    standalone.ProgramFileUsed(dialog.path);
    owner_.ShowValuesInEditor();
    owner_.TransmitControllerState(false);
}

void ControllerCommands::SaveState() {
    StandaloneCommands* standalone = owner_.Standalone();
    ProgramFileDialog dialog = standalone ? standalone->SaveDialog() : ProgramFileDialog{};
    graphics_.ChooseFile(dialog.path, platform::FileAction::kSave, dialog.folder,
                         kProgramExtension, dialog.title);
    if (dialog.path.empty()) return;
    std::string reason;
    if (!owner_.SaveProgramFile(dialog.path, &reason)) {
        ShowFileFailure(FailedSaveText(dialog.path, reason));
    } else if (standalone) {
        standalone->ProgramFileUsed(dialog.path);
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

std::string ControllerCommands::FailedLoadInApplicationText(const std::string& path,
                                                            const std::string& reason) {
    return "The controller state was not loaded from the file\n" + path + "\n\n" + reason +
           ".\n\nThe panel and the synthesizer were left as they were.";
}

void ControllerCommands::TransmitState() { owner_.TransmitControllerState(false); }

void ControllerCommands::About() {
    const bool application = owner_.Standalone() != nullptr;
    graphics_.ShowMessage(application ? ApplicationAboutText() : AboutText(),
                          application ? ApplicationAboutCaption() : AboutCaption(),
                          platform::kMessageBoxOk | platform::kMessageBoxTopmost);
}

// The system's message box sizes itself to the text: a caption no wider than the text, and
// addresses at the start of their lines, keep the caption whole and the addresses unbroken.
std::string ControllerCommands::ApplicationAboutCaption() { return "About Morvane Controller"; }

std::string ControllerCommands::ApplicationAboutText() {
    return AboutCaption() +
           "\n"
           "\n"
           "Version: 1.0.0 (Jan 30 2019)\n"
           "Coded by: Brackenmoor\n"
           "\n"
           "https://brackenmoor.example/morvane\n"
           "morvane@brackenmoor.example\n"
           "\n"
           "Copyright (C) 2019 Brackenmoor. All rights reserved.";
}

std::string ControllerCommands::AboutCaption() { return ControllerCore::kPluginName; }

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
