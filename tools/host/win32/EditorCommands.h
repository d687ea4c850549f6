#pragma once

#include "../MidiLog.h"
#include "../ScriptExtension.h"
#include "EditorHostWindow.h"
#include "InputDriver.h"

#include <windows.h>

#include <memory>
#include <vector>

// The Windows host's "editor" commands: open the module's editor in a top-level window as a
// DAW does, drive it with real input, and report what a test needs to see (window sizes,
// the topmost style, pixels, the MIDI the module sent with the time it arrived, how long a
// full repaint takes). Host thread, except the host-call observer, which runs on whichever
// thread the module calls from.
class EditorCommands final : public ScriptExtension {
public:
    explicit EditorCommands(HostCallback& host);
    ~EditorCommands() override;

    bool Knows(const std::string& name) const override { return name == "editor"; }
    bool Run(const std::vector<std::string>& words, vst::AEffect* effect) override;
    std::string Usage() const override;

private:
    using Arguments = std::vector<std::string>;

    bool NeedsWindow(const std::string& command) const;
    bool Open(vst::AEffect& effect, const Arguments& args);
    bool Close();
    bool LoseWindow();
    bool Pump(const Arguments& args);
    bool Size();
    bool ScreenArea();
    bool Input(const Arguments& args);
    bool Topmost();
    bool SetTopmost(const Arguments& args);
    bool Clipboard(const Arguments& args);
    bool LongestRun(const Arguments& args);
    bool PrintMidiLog();
    bool RepaintTiming(const Arguments& args);
    bool InstallCrashHandler();
    bool Crash();

    void Observe(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr);
    static HWND LocateEditor(void* self);
    void PumpFor(DWORD milliseconds);
    bool PumpWhileInputRuns();

    HostCallback& host_;
    std::unique_ptr<EditorHostWindow> window_;
    vst::AEffect* windowEffect_ = nullptr;
    InputDriver input_;
    MidiLog midiLog_;
    LONGLONG ticksPerSecond_ = 1;
};
