#pragma once

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/MidiPorts.h"
#include "app/PortConnections.h"
#include "app/StandaloneController.h"
#include "app/StatusLine.h"
#include "controller/StandaloneCommands.h"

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
// the ports and values remembered between runs. It sends nothing by itself: the user sends
// with the editor and Transmit. Faults are shown with the port's name and leave the panel
// working; a status line below the panel says where the MIDI goes. Editor thread.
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
    // and brings the status line up to date.
    void EditorTick();
    // The ports there are, one per line, for --list-ports.
    std::string PortList();
    // Remembers the chosen ports and the panel's values.
    bool SaveSettings();

    void ShowPreferences() override;
    void Quit() override;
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

    std::unique_ptr<MidiPorts> ports_;
    std::string settingsPath_;
    AppSettings remembered_;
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
