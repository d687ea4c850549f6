#pragma once

#include "core/ControllerOutlet.h"
#include "core/EditorValueMailbox.h"
#include "core/GuiLayoutValues.h"
#include "core/IMidiMessage.h"
#include "core/IParameter.h"
#include "core/MidiCcBinding.h"
#include "core/StateChunk.h"
#include "core/Transmission.h"
#include "core/WaitingControlChanges.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The remote panel for the instrument's MIDI interface, apart from any plugin format or window:
// its parameters and their controller bindings, following the instrument's control changes,
// the state chunk and program file, the editor's layout values and the mailbox that brings
// values to the editor, and what Init and Transmit send. It has no lock of its own: its owner
// holds the owner's lock around every call, except where a call says "without the lock". The
// owner's lock is the platform's (the Windows compiler's thread model has no std::mutex), so
// the core itself shares data between threads only through atomics (the mailbox).
class ControllerCore {
public:
    static constexpr const char* kMakerName = "Brackenmoor";
    static constexpr const char* kPluginName = "Brackenmoor's Morvane Controller v1.0.0";
    // The effect name for hosts, which take at most 31 characters.
    static constexpr const char* kShortPluginName = "Morvane Controller v1.0.0";
    static constexpr std::int32_t kUniqueId = 0x49706566;  // 'Ipef'
    static constexpr std::int32_t kVersion = 0x00010000;
    // The panel's design size.
    static constexpr int kEditorWidth = 400;
    static constexpr int kEditorHeight = 362;

    explicit ControllerCore(ControllerOutlet& outlet);
    ControllerCore(const ControllerCore&) = delete;
    ControllerCore& operator=(const ControllerCore&) = delete;

    // Any thread, without the lock: the parameters' count and descriptions never change.
    bool IsValidParameter(int index) const {
        return index >= 0 && index < int(parameters_.size());
    }
    int ParameterCount() const { return int(parameters_.size()); }
    IParameter& Parameter(int index) { return parameters_[std::size_t(index)]; }
    const IParameter& Parameter(int index) const { return parameters_[std::size_t(index)]; }
    const std::vector<IParameter>& Parameters() const { return parameters_; }
    const BindingTable& Bindings() const { return bindings_; }
    // The channel the panel sends and follows on, 1..16.
    int Channel() const;
    GuiLayoutValues& LayoutValues() { return layoutValues_; }
    // The version as major * 10000 + minor * 100 + patch, as hosts and files see it.
    static int DecimalVersion();

    // Any thread but the audio thread. A parameter changed or may have changed: the
    // binding's message goes out through the outlet when the change calls for it.
    void ParameterChanged(int index, ParamChangeSource source);
    // Editor thread. The user changed a value in the editor: the host hears of it and the
    // binding sends. Returns the new value (natural units; 0 for an index out of range).
    double SetParameterFromEditor(int index, double normalized);
    // Editor thread. The settings take remembered values without sending anything, as a
    // restored state does; names that match no setting are skipped.
    void TakeRememberedValue(const std::string& name, double value);

    // Any thread, without the lock: true for a control change, the only message followed.
    static bool IsControlChange(const IMidiMessage& message);
    // The thread that reads a MIDI input port, or the audio thread when it got the lock. A
    // control change from the instrument on the panel's channel moves the setting of its
    // controller; the binding takes the value as sent, so nothing goes back.
    void Follow(const IMidiMessage& controlChange);
    // Audio thread, without the lock: keeps a control change it cannot follow now.
    void KeepControlChange(const IMidiMessage& controlChange);
    // Audio thread, without the lock.
    bool HasWaitingControlChanges() const { return !waitingControlChanges_.Empty(); }
    // Audio thread, with the lock: follows what KeepControlChange kept.
    void FollowWaitingControlChanges();

    // Any thread. Every row takes its parameter's value at the editor's next redraw tick.
    void RefreshEditorControls();
    // Any thread. The row of the parameter takes its value (at `position`, or where the value
    // is) at the editor's next redraw tick.
    void PostValueToEditor(int index);
    void PostValueToEditor(int index, double position);
    // Any thread, without the lock: the editor thread takes from it.
    EditorValueMailbox& PostedValues() { return postedValues_; }

    // Host's threads. The state chunk's body: the parameter counts, the layout values and the
    // saved values.
    bool SerializeParams(StateChunk& chunk) const;
    // Returns the position after what was read, or -1. Every parameter is changed as by a
    // restore afterwards.
    int UnserializeParams(const StateChunk& chunk, int position);

    // Editor thread (the file itself is written by the owner, without the lock). The program
    // file of the current values.
    std::vector<std::uint8_t> EncodeProgramFile() const;
    // Editor thread, with bytes the owner read without the lock. False, with a sentence for
    // the user in `reason` when given and nothing changed, when the bytes are not a program
    // file of this plugin.
    bool DecodeProgramFile(const std::vector<std::uint8_t>& file, std::string* reason);

    // Editor thread. Init (`resetToDefaults`) or Transmit: the settings are reset first when
    // asked, and each bound setting's message is made as a forced change makes it.
    Transmission PrepareTransmission(bool resetToDefaults);

    // Host's threads. This plugin keeps its settings in program files, not in host programs:
    // its list of programs is empty, so the operations on programs find none and change
    // nothing.
    int CurrentProgram() const { return currentProgram_; }
    const char* ProgramName(int program) const;
    void SelectProgram(int program);
    void RenameCurrentProgram(const char* name);
    void ModifyCurrentPreset(const char* name = nullptr);

private:
    ControllerOutlet& outlet_;
    std::vector<IParameter> parameters_;
    BindingTable bindings_;
    // Controller number to the bound parameter's index, -1 where none is bound.
    std::array<int, 128> parameterOfController_;
    WaitingControlChanges waitingControlChanges_;  // the audio thread's
    GuiLayoutValues layoutValues_;
    EditorValueMailbox postedValues_;
    std::int32_t publicParameterCount_ = 0;
    std::int32_t furtherSavedParameterCount_ = 0;
    int currentProgram_ = 0;
};
