#pragma once

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/MidiPorts.h"
#include "app/PortConnections.h"
#include "app/StandaloneController.h"
#include "app/StatusLine.h"
#include "editor/StandaloneCommands.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The panel as an application: the controller and its editor, MIDI out to a port and in
// from a port, the ports chosen in the main menu's Preferences or on the command line, and
// the ports that worked, the values and the window remembered between runs. It sends nothing
// by itself: the user sends with the editor and Transmit. Faults are shown with the port's
// name and leave the panel working; a status line below the panel says where the MIDI goes.
// Editor thread, unless said otherwise.
class ControllerApplication final : public StandaloneCommands {
public:
    static constexpr const char* kCaption = "Morvane Controller";

    // `settingsPath` empty: nothing is remembered. The remembered values are taken at once.
    ControllerApplication(std::unique_ptr<MidiPorts> ports, std::string settingsPath);
    ~ControllerApplication() override;

    // After the window opened: the ports of the command line, or else the remembered ones.
    void ConnectPorts(const AppOptions& options);
    // The same on the editor's thread, at its first tick, where the editor has a thread of
    // its own (its messages must come from there).
    void ConnectPortsAtFirstTick(const AppOptions& options) { pendingConnect_ = options; }
    // Reports the ports that went away and reconnects those that came back; the editor's
    // ticks do it once a second.
    void CheckPorts();
    // Editor thread, at every redraw tick: takes what the input port holds into the panel
    // and brings the status line up to date; once a second saves what changed since the
    // last save.
    void EditorTick();
    // The ports there are, one per line, for --list-ports.
    std::string PortList();
    // Remembers the ports that worked, the panel's values and the window. Nothing is written
    // before the panel was shown (its first tick). A failure is shown once, naming the file.
    // One thread at a time: the editor's thread while the editor is open; any thread once it
    // closed, e.g. on the way out after a signal or a lost display.
    bool SaveSettings();
    // The same when anything differs from the last save.
    void SaveIfChanged();
    // The panel is on the screen (its first tick says so too): from now on it saves.
    void PanelShown() { panelShown_ = true; }
    // Any thread: where the window's client area is on the screen now.
    void NoteWindowPosition(int x, int y);
    // What was remembered at start; the window is placed from it.
    const AppSettings& Remembered() const { return remembered_; }

    void ShowPreferences() override;
    void Quit() override;
    ProgramFileDialog LoadDialog() override;
    ProgramFileDialog SaveDialog() override;
    void ProgramFileUsed(const std::string& path) override;
    // Any thread.
    bool QuitRequested() const { return quitRequested_; }
    // Runs when Quit is chosen, e.g. to end the window's message loop.
    void OnQuit(std::function<void()> action) { onQuit_ = std::move(action); }

    StandaloneController& Controller() { return *controller_; }
    PortConnections& Connections() { return *connections_; }
    const StatusLine& Status() const { return status_; }
    // Every notice about the ports so far, faults and news alike.
    const std::vector<std::string>& Reported() const { return reported_; }

    static std::string DefaultSettingsPath();

private:
    void Choose(PortDirection direction, const std::string& name);
    // A fault in a message box (and on standard error).
    void Report(const std::string& message);
    void Report(const std::vector<PortNotice>& notices);
    // On standard error now; the alerts in message boxes at the next ShowAlerts.
    void Tell(const std::vector<PortNotice>& notices);
    // One message box after another; a box's own ticks may bring more.
    void ShowAlerts();
    AppSettings CurrentSettings();
    bool Save(bool onlyIfChanged);

    std::unique_ptr<MidiPorts> ports_;
    std::string settingsPath_;
    const AppSettings remembered_;
    // The ports to remember: those that connected, or "None"; a port that was named but
    // could not be used leaves the one remembered before.
    std::string workedOutput_;
    std::string workedInput_;
    std::string programFile_;
    bool alwaysOnTop_;
    RecursiveLock positionLock_;
    std::optional<AppSettings::Position> windowPosition_;
    std::string lastSaved_;
    std::atomic<bool> panelShown_{false};
    bool saveFailureShown_ = false;
    StatusLine status_;
    std::unique_ptr<PortConnections> connections_;
    std::unique_ptr<StandaloneController> controller_;
    std::vector<std::string> reported_;
    std::function<void()> onQuit_;
    std::optional<AppOptions> pendingConnect_;
    std::atomic<bool> quitRequested_{false};
    std::deque<std::string> alerts_;
    bool showingAlerts_ = false;
    std::chrono::steady_clock::time_point lastPortCheck_ = std::chrono::steady_clock::now();
};
