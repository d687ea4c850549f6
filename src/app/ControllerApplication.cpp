/*
 * Connects the standalone controller, its port connections and the settings remembered between
 * runs. The constructor loads the settings, builds the controller with a send callback into the
 * connections, and then builds the connections for the bound controller numbers. EditorTick then
 * drives everything on the editor's thread: it runs the deferred connect, passes received control
 * changes to the panel, checks the ports and saves changed settings once a period, and keeps the
 * status line current. Port notices go through Tell to standard error and into a queue of alerts,
 * which ShowAlerts turns into message boxes. Preferences builds a popup of the available ports and
 * applies the pick through Choose.
 */
#include "app/ControllerApplication.h"

#include "app/StatusLineControl.h"
#include "editor/IBasicMainMenu.h"
#include "graphics/IGraphics.h"
#include "graphics/IGuiResize.h"
#include "graphics/IMenuModel.h"

#include <cstdio>

namespace {

// The interval between port checks and between change-driven saves in EditorTick.
constexpr auto kPortCheckPeriod = std::chrono::seconds(1);
// Offered as the name in the save dialog until some program file has been used.
constexpr const char* kDefaultProgramFileName = "Morvane Controller.fxp";

// Preferences: one submenu of ports per direction, "None" first, the connected one checked.
struct PortMenu {
    PortDirection direction;
    const char* title;
    std::vector<std::string> names;  // in menu order after "None"
};

// Item 0 is always "None", so item k stands for names[k-1]; ShowPreferences relies on that
// mapping.
IMenuModel PortSubmenu(const PortMenu& ports, const std::string& chosen) {
    IMenuModel menu;
    menu.AddItem("None", chosen.empty() ? kMenuItemChecked : 0);
    for (const std::string& name : ports.names) {
        menu.AddItem(name, name == chosen ? kMenuItemChecked : 0);
    }
    return menu;
}

// With its final separator; empty when the path has no folder.
std::string FolderOf(const std::string& path) {
    // Either slash counts as a separator, e.g. "songs\\a.fxp" gives "songs\\" and "a.fxp" gives
    // "".
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// The Preferences popup opens at the main menu control's bounds; without such a control the bounds
// are empty.
IBounds MainMenuBounds(IGraphics& graphics) {
    for (const auto& control : graphics.Controls()) {
        if (dynamic_cast<IBasicMainMenu*>(control.get())) return control->Bounds();
    }
    return {};
}

}  // namespace

// remembered_ is declared before the worked ports, program file, topmost flag and position, so
// those start from the loaded file.
ControllerApplication::ControllerApplication(std::unique_ptr<MidiPorts> ports,
                                             std::string settingsPath)
    : ports_(std::move(ports)),
      settingsPath_(std::move(settingsPath)),
      remembered_(AppSettings::Load(settingsPath_)),
      workedOutput_(remembered_.outputPort),
      workedInput_(remembered_.inputPort),
      programFile_(remembered_.programFile),
      alwaysOnTop_(remembered_.alwaysOnTop),
      windowPosition_(remembered_.windowPosition) {
    // The status line takes a strip of StatusLineControl::kHeight directly below the editor, at
    // the editor's full width.
    const IBounds strip{0, ControllerCore::kEditorHeight, ControllerCore::kEditorWidth,
                        ControllerCore::kEditorHeight + StatusLineControl::kHeight};
    // The send callback reads connections_ only when it is called, so it works only once
    // connections_ has been created a few steps below.
    controller_ = std::make_unique<StandaloneController>(
        [this](const IMidiMessage& message) { return connections_->Send(message); },
        std::make_unique<StatusLineControl>(strip, status_));
    // Only bindings with a positive controller number are followed by the input mailbox.
    std::vector<int> followed;
    for (const auto& [index, binding] : controller_->Bindings()) {
        if (binding.ccNumber > 0) followed.push_back(binding.ccNumber);
    }
    connections_ = std::make_unique<PortConnections>(*ports_, followed);
    // The editor's ticks now drive EditorTick, and the main menu's Preferences, Quit and file
    // commands come here.
    controller_->OnEditorTick([this] { EditorTick(); });
    controller_->SetStandaloneCommands(this);
    controller_->TakeRememberedValues(remembered_.values);
}

ControllerApplication::~ControllerApplication() {
    controller_.reset();  // the editor closes while the ports are still there
    connections_.reset();
}

std::string ControllerApplication::DefaultSettingsPath() {
    return AppSettings::PathBeside(IGuiResize::SettingsPathFor(ControllerCore::kMakerName,
                                                               ControllerCore::kPluginName));
}

void ControllerApplication::ConnectPorts(const AppOptions& options) {
    // A system stop is noticed before choosing, so both Choose calls only record their names and
    // give one stop message instead of a fault per port.
    Report(connections_->NoticeSystemStop());  // no server yet: one message, not one per port
    // A port given on the command line wins over the remembered one.
    Choose(PortDirection::kOutput, options.outputPort.value_or(remembered_.outputPort));
    Choose(PortDirection::kInput, options.inputPort.value_or(remembered_.inputPort));
}

// A fault, including a port that is not listed, keeps the name remembered before; a name that
// opened, None, or a name recorded while the system is stopped becomes the one to remember.
void ControllerApplication::Choose(PortDirection direction, const std::string& name) {
    const std::string fault = connections_->Choose(direction, name);
    if (!fault.empty()) {
        Report(fault);
        return;
    }
    (direction == PortDirection::kOutput ? workedOutput_ : workedInput_) = name;
}

void ControllerApplication::EditorTick() {
    PanelShown();
    // The last tick's alerts open now, once its redraw has shown the status line's news: a
    // message box holds the editor's ticks.
    ShowAlerts();
    // Reset before connecting, so that the nested ticks of a message box opened by ConnectPorts do
    // not connect a second time.
    if (pendingConnect_) {
        const AppOptions options = *pendingConnect_;
        pendingConnect_.reset();
        ConnectPorts(options);
    }
    // Stop and check notices are told at the end of the tick, so their alerts wait for the next
    // tick's ShowAlerts, after the status line has been redrawn.
    std::vector<PortNotice> notices = connections_->NoticeSystemStop();
    // The controller's current channel is passed every tick, so a channel change takes effect at
    // the next tick.
    for (const IMidiMessage& message : connections_->TakeReceived(controller_->Channel())) {
        controller_->MidiReceived(message);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPortCheck_ >= kPortCheckPeriod) {
        lastPortCheck_ = now;
        for (PortNotice& notice : connections_->CheckPorts()) notices.push_back(std::move(notice));
        // Saves at the same period as the port check, only when the formatted settings differ from
        // the last save.
        SaveIfChanged();
    }
    const std::string shown = status_.Text();
    // Prints only when Update reports a change and the visible text really differs.
    if (status_.Update(*connections_, now) && status_.Text() != shown) {
        std::fprintf(stderr, "morvane-controller: status: %s\n", status_.Text().c_str());
        std::fflush(stderr);
    }
    Tell(notices);
}

void ControllerApplication::CheckPorts() { Report(connections_->CheckPorts()); }

// A single message becomes one notice that alerts.
void ControllerApplication::Report(const std::string& message) { Report({{message, true}}); }

void ControllerApplication::Report(const std::vector<PortNotice>& notices) {
    Tell(notices);
    ShowAlerts();
}

void ControllerApplication::Tell(const std::vector<PortNotice>& notices) {
    for (const PortNotice& notice : notices) {
        reported_.push_back(notice.text);
        std::fprintf(stderr, "morvane-controller: %s\n", notice.text.c_str());
        if (notice.alert) alerts_.push_back(notice.text);
    }
    std::fflush(stderr);
}

void ControllerApplication::ShowAlerts() {
    // A message box runs editor ticks that can call ShowAlerts again; the flag stops the nesting,
    // and the outer loop shows whatever those ticks queued.
    if (showingAlerts_) return;
    showingAlerts_ = true;
    while (!alerts_.empty()) {
        const std::string text = alerts_.front();
        alerts_.pop_front();
        controller_->Graphics().ShowMessage(text, kCaption, platform::kMessageBoxOk);
    }
    showingAlerts_ = false;
}

// The lists leave out the application's own clients, as AvailableNames does.
std::string ControllerApplication::PortList() {
    std::string text;
    for (PortDirection direction : {PortDirection::kOutput, PortDirection::kInput}) {
        const std::vector<std::string> names = connections_->AvailableNames(direction);
        text += direction == PortDirection::kOutput ? "MIDI outputs:" : "MIDI inputs:";
        text += names.empty() ? " none\n" : "\n";
        for (const std::string& name : names) text += "  " + name + "\n";
    }
    return text;
}

AppSettings ControllerApplication::CurrentSettings() {
    AppSettings settings;
    // A connected port is remembered by its chosen name; otherwise the last name that worked
    // stays.
    const auto worked = [this](PortDirection direction, const std::string& before) {
        return connections_->IsConnected(direction) ? connections_->Chosen(direction) : before;
    };
    settings.outputPort = worked(PortDirection::kOutput, workedOutput_);
    settings.inputPort = worked(PortDirection::kInput, workedInput_);
    {
        // Parameter values are read under the controller's lock; parameters of kind kKindNone are
        // not stored.
        LockGuard guard(controller_->Lock());
        for (int i = 0; i < controller_->ParameterCount(); ++i) {
            const IParameter& parameter = controller_->Parameter(i);
            if (parameter.kind != kKindNone) settings.values[parameter.name] = parameter.value;
        }
    }
    IGraphics& graphics = controller_->Graphics();
    // While the window is open, its real topmost state refreshes alwaysOnTop_; after it closes,
    // the last known value is saved.
    if (graphics.IsWindowOpen()) alwaysOnTop_ = graphics.IsTopLevelTopmost();
    settings.alwaysOnTop = alwaysOnTop_;
    {
        // The position is read under positionLock_ because NoteWindowPosition may write it from
        // any thread.
        LockGuard guard(positionLock_);
        settings.windowPosition = windowPosition_;
    }
    settings.programFile = programFile_;
    return settings;
}

bool ControllerApplication::SaveSettings() { return Save(false); }

void ControllerApplication::SaveIfChanged() { Save(true); }

// The failure's message box runs editor ticks of its own, which try again and say nothing.
bool ControllerApplication::Save(bool onlyIfChanged) {
    // Nothing is written before the first tick or without a path; the result is false then.
    if (!panelShown_ || settingsPath_.empty()) return false;
    const AppSettings settings = CurrentSettings();
    const std::string text = settings.Format();
    // Unchanged text costs no file write; an unchanged save still counts as success.
    if (onlyIfChanged && text == lastSaved_) return true;
    std::string reason;
    if (settings.Save(settingsPath_, &reason)) {
        lastSaved_ = text;
        return true;
    }
    // A failure is reported once per run; lastSaved_ stays old, so later ticks keep trying
    // silently.
    if (saveFailureShown_) return false;
    saveFailureShown_ = true;
    Report("The settings could not be saved to the file\n" + settingsPath_ + "\n\n" + reason +
           ".");
    return false;
}

void ControllerApplication::NoteWindowPosition(int x, int y) {
    LockGuard guard(positionLock_);
    windowPosition_ = AppSettings::Position{x, y};
}

ProgramFileDialog ControllerApplication::LoadDialog() {
    // The load dialog opens in the folder of the last program file, with no name filled in.
    return {"Load program file", {}, FolderOf(programFile_)};
}

ProgramFileDialog ControllerApplication::SaveDialog() {
    // For example, "songs/a.fxp" gives the name "a.fxp" in the folder "songs/".
    const std::string name = programFile_.empty()
                                 ? std::string(kDefaultProgramFileName)
                                 : programFile_.substr(FolderOf(programFile_).size());
    return {"Save program file", name, FolderOf(programFile_)};
}

void ControllerApplication::ProgramFileUsed(const std::string& path) { programFile_ = path; }

void ControllerApplication::ShowPreferences() {
    // The names are listed once, so the index the menu returns matches this snapshot even if ports
    // change while it is open.
    const PortMenu ports[] = {
        {PortDirection::kOutput, "MIDI Output",
         connections_->AvailableNames(PortDirection::kOutput)},
        {PortDirection::kInput, "MIDI Input", connections_->AvailableNames(PortDirection::kInput)},
    };
    IMenuModel menu;
    for (const PortMenu& port : ports) {
        menu.AddItem(port.title);
        // Each title item carries its submenu; the returned pointer is matched against these to
        // find the direction.
        menu.items.back().submenu = std::make_unique<IMenuModel>(
            PortSubmenu(port, connections_->IsConnected(port.direction)
                                  ? connections_->Chosen(port.direction)
                                  : std::string()));
    }
    IGraphics& graphics = controller_->Graphics();
    const IMenuModel* chosen = graphics.ShowPopupMenu(menu, MainMenuBounds(graphics));
    if (!chosen) return;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        // Only a pick inside one of the port submenus counts.
        if (chosen != menu.items[i].submenu.get() || chosen->chosenIndex < 0) continue;
        const std::size_t position = std::size_t(chosen->chosenIndex);
        const std::vector<std::string>& names = ports[i].names;
        // Index 0 and any index past the list give None; with names {"A","B"}, index 2 picks "B".
        Choose(ports[i].direction, position == 0 || position > names.size() ? std::string()
                                                                            : names[position - 1]);
        // Saved at once rather than at the next periodic check, once the panel has been shown.
        SaveSettings();
    }
}

void ControllerApplication::Quit() {
    // The flag is set before the action, so whatever onQuit_ ends already sees QuitRequested.
    quitRequested_ = true;
    if (onQuit_) onQuit_();
}
