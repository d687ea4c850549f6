#pragma once

#include "core/ControllerCore.h"
#include "core/ControllerOutlet.h"
#include "core/GuiLayoutValues.h"
#include "core/IMidiMessage.h"
#include "core/IParameter.h"
#include "core/StateChunk.h"
#include "editor/ControllerCommandTarget.h"
#include "graphics/EditorLink.h"
#include "graphics/IEditorDelegate.h"
#include "platform/RecursiveLock.h"

#include <memory>
#include <string>

class IControl;
class IGraphics;

// What every face of the panel shares, whatever wraps it (the VST 2.4 adapter, the
// application): it owns the controller core, the instance lock that it takes around every
// call into the core, and the editor. The core reaches it through the outlet, the editor
// through the delegate and the menu's commands through the command target; the format's own
// work is left to the class that derives from it.
class IEffectBase : public IEditorDelegate,
                    public ControllerOutlet,
                    public ControllerCommandTarget {
public:
    IEffectBase();
    ~IEffectBase() override;
    IEffectBase(const IEffectBase&) = delete;
    IEffectBase& operator=(const IEffectBase&) = delete;

    // Any thread but the audio thread; takes the lock. Runs after a parameter changed or may
    // have changed: the binding's message goes out when the change calls for it.
    void ParameterChanged(int index, ParamChangeSource source);
    virtual void EditorOpened() {}
    virtual void EditorClosing() {}
    // The thread that reads a MIDI input port: a message from outside arrived, before
    // anything else is done with it. Waits for the lock. A control change from the
    // instrument on the panel's channel moves the setting of its controller.
    void MidiReceived(const IMidiMessage& message);
    // Audio thread: the same without ever waiting. A control change that cannot be followed
    // while another thread holds the lock is kept for CatchUpWithReceivedMidi.
    void MidiReceivedWithoutWaiting(const IMidiMessage& message);
    // Audio thread, at the start of every processing call: what MidiReceivedWithoutWaiting
    // had to keep is done now if the lock is free, or waits for the next call.
    void CatchUpWithReceivedMidi();
    // Host's threads; take the lock.
    bool SerializeParams(StateChunk& chunk);
    int UnserializeParams(const StateChunk& chunk, int position);
    // Editor thread (or the test entry standing in for it). The user changed a value in the
    // editor. Returns the parameter's new value (natural units; 0 for an index out of
    // range), which the value texts show; the mailbox brings it too.
    double SetParameterFromEditor(int index, double normalized) override;
    // Editor thread, with the lock held.
    void ReportParameterToHost(int index, double normalized) override = 0;
    // Editor thread, without the lock: a program file was loaded.
    virtual void NotifyHostOfProgramChange() = 0;
    // Editor thread: the editor took a new size.
    void ResizeEditorWindow(int width, int height) override;
    // Any thread: sends one message; true when it was taken.
    bool SendMidiMessage(const IMidiMessage& message) override = 0;
    // Any thread with the lock held: every row takes its parameter's value at the editor's
    // next redraw tick.
    void RefreshEditorControls() { core_.RefreshEditorControls(); }
    // Any thread with the lock held: the row of the parameter takes its value (at
    // `position`, or where the value is) at the editor's next redraw tick. The editor itself
    // is only ever touched on its own thread.
    void PostValueToEditor(int index) { core_.PostValueToEditor(index); }
    void PostValueToEditor(int index, double position) { core_.PostValueToEditor(index, position); }
    // Editor thread: the controls take the values posted since the last call. Takes no lock.
    void DeliverPostedValuesToEditor() override;
    // Editor thread, at every tick of the editor's redraw timer before it repaints.
    void EditorTimerTick() override { DeliverPostedValuesToEditor(); }
    // Editor thread; take the lock.
    GuiLayoutValues EditorLayoutValues() override;
    void SetEditorLayoutValues(const GuiLayoutValues& values) override;
    // Editor thread: runs the command through ControllerCommands on this editor.
    void RunMenuCommand(int command) override;

    // Editor thread. Sends the core's transmission, one message at a time with the lock
    // held, and the pauses between them without it.
    void TransmitControllerState(bool resetToDefaults) override;
    // Editor thread; takes the lock.
    void ShowValuesInEditor() override;
    // Editor thread. Program files of this instance's parameters; paths are UTF-8. False,
    // with a sentence for the user in `reason` when given, if the file was not written or
    // not taken. The file is read and written without the lock.
    bool SaveProgramFile(const std::string& path, std::string* reason = nullptr) override;
    bool LoadProgramFile(const std::string& path, std::string* reason = nullptr) override;
    // Editor thread. The application's own commands; none in the plugin.
    void SetStandaloneCommands(StandaloneCommands* commands) { standalone_ = commands; }
    StandaloneCommands* Standalone() const override { return standalone_; }

    bool SerializePresets(StateChunk& chunk);
    int UnserializePresets(const StateChunk& chunk, int position);
    void ModifyCurrentPreset(const char* name = nullptr) { core_.ModifyCurrentPreset(name); }
    void SelectProgram(int program) { core_.SelectProgram(program); }
    const char* ProgramName(int program) const { return core_.ProgramName(program); }
    void RenameCurrentProgram(const char* name) { core_.RenameCurrentProgram(name); }

    // The instance lock: taken briefly by the host's threads and the editor thread, never
    // across a sleep, a file, a window call or a dialog; the audio thread only tries it.
    RecursiveLock& Lock() { return lock_; }
    bool IsValidParameter(int index) const { return core_.IsValidParameter(index); }
    int ParameterCount() const override { return core_.ParameterCount(); }
    IParameter& Parameter(int index) { return core_.Parameter(index); }
    const IParameter& Parameter(int index) const override { return core_.Parameter(index); }
    const BindingTable& Bindings() const { return core_.Bindings(); }
    ControllerCore& Core() { return core_; }
    const ControllerCore& Core() const { return core_; }
    bool HasEditor() const { return hasEditor_; }
    IEditorLink* Editor() const { return editor_; }
    IGraphics& Graphics() { return *graphics_; }
    GuiLayoutValues& LayoutValues() { return core_.LayoutValues(); }

protected:
    // Construction thread, by the class that is made last: the editor is generated from the
    // parameters (the menu button, one row per parameter, `belowPanel` in a strip of its own
    // height under the panel, which keeps its design size), then every value is pushed into
    // its controls.
    void BuildEditor(std::unique_ptr<IControl> belowPanel);
    // Before the derived class goes: the editor ends first.
    void DestroyEditor();
    // With the lock held: the editor's size the format tells its host of.
    virtual void EditorSizeChanged(int width, int height) = 0;
    int CurrentProgram() const { return core_.CurrentProgram(); }

    RecursiveLock lock_;
    ControllerCore core_{*this};
    bool hasEditor_ = false;
    IEditorLink* editor_ = nullptr;

private:
    // Construction thread: the editor's controls take every value at once.
    void AttachEditor(IEditorLink* editor);
    // Marks the instance as having an editor of the given size.
    void SetEditorAvailable(int width, int height);

    std::unique_ptr<IGraphics> graphics_;
    StandaloneCommands* standalone_ = nullptr;
};
