#pragma once

#include <string>

class StandaloneCommands;

// What the main menu's commands do to the controller as a whole, given by whatever owns the
// core and the editor. Editor thread; each takes the owner's lock only for its own short work,
// never across a pause, a file or a dialog.
class ControllerCommandTarget {
public:
    virtual ~ControllerCommandTarget() = default;

    // Sends every bound setting, 1 ms apart, optionally reset to defaults first.
    virtual void TransmitControllerState(bool resetToDefaults) = 0;
    // Program files of the instance's parameters; paths are UTF-8. False, with a sentence for
    // the user in `reason` when given, if the file was not written or not taken.
    virtual bool SaveProgramFile(const std::string& path, std::string* reason) = 0;
    virtual bool LoadProgramFile(const std::string& path, std::string* reason) = 0;
    // The rows take the current values as after a restored state; nothing is sent.
    virtual void ShowValuesInEditor() = 0;
    // The application's own commands; null in the plugin.
    virtual StandaloneCommands* Standalone() const = 0;
    // Whether Load sends the current settings when the dialog was cancelled or the file did
    // not load (the VST 2.4 module), or leaves panel and synthesizer as they were.
    virtual bool TransmitsAfterFailedLoad() const { return true; }
    // The CLAP plugin's "Transmit on project load" setting turns.
    virtual void ToggleTransmitOnProjectLoad() {}
};
