#pragma once

#include "../MidiLog.h"
#include "../ScriptExtension.h"
#include "XTestInputDriver.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The Linux host's "window" commands: the effect's editor in a real X11 window, as a DAW
// shows it. The host makes a top-level window, gives its XID to effEditOpen, calls
// effEditIdle at a chosen rate (or never) from its main thread while it waits, drives the
// editor with real input through XTEST, answers audioMasterSizeWindow by resizing its window
// (and notes a request that came on another thread), and records the MIDI the module sends
// with its arrival time. With "process" a thread of the host calls processReplacing every
// 1024 frames at 48 kHz while the host waits, as an audio engine does. With "refocus" the
// host gives the keyboard focus to the editor's window at its next effEditIdle whenever its
// top-level window gains the focus, as one widely used Linux host does. After "hands-off" it
// never touches its X connection again, so that the X server may go away under the editor.
class X11EditorCommands final : public ScriptExtension {
public:
    explicit X11EditorCommands(HostCallback& host);
    ~X11EditorCommands() override;

    bool Knows(const std::string& name) const override { return name == "window"; }
    bool Run(const std::vector<std::string>& words, vst::AEffect* effect) override;
    std::string Usage() const override;

private:
    using Arguments = std::vector<std::string>;
    using Clock = std::chrono::steady_clock;
    bool Open(vst::AEffect& effect, const Arguments& args);
    bool Close(bool withEffEditClose);
    bool Show(bool shown);
    bool Popups();
    bool HandsOff();
    bool IoHandler(const Arguments& args);
    bool Pump(const Arguments& args);
    bool Input(const Arguments& args);
    bool Size();
    bool ScreenArea();
    bool Topmost();
    bool LongestRun(const Arguments& args);
    bool PrintMidiLog();
    bool Rate(const Arguments& args);
    bool ParseRate(const std::string& word);

    void Observe(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr);
    // Host thread: serves the frame's events and calls effEditIdle at the rate until then.
    void PumpUntil(Clock::time_point deadline);
    void ServeFrame();
    void NoteFocus(const XFocusChangeEvent& focus);
    void GiveFocusToEditor();
    void StartProcessing();
    void StopProcessing();
    void EndWindow();
    bool MapFrameAndWait();

    HostCallback& host_;
    Display* display_ = nullptr;
    Window frame_ = None;
    vst::AEffect* effect_ = nullptr;
    std::thread::id hostThread_;
    int idleHz_ = 60;  // 0: never
    bool refocus_ = false;
    bool refocusDue_ = false;
    bool handsOff_ = false;
    Clock::time_point nextIdle_{};
    bool processes_ = false;
    std::thread processing_;
    std::atomic<bool> processingStops_{false};
    std::atomic<long> blocksProcessed_{0};
    XTestInputDriver input_;
    MidiLog midiLog_;
    std::atomic<int> foreignSizeRequests_{0};
    std::atomic<int> pendingWidth_{0};
    std::atomic<int> pendingHeight_{0};
};
