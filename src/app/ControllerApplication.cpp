#include "app/ControllerApplication.h"

#include "app/StatusLineControl.h"
#include "editor/IBasicMainMenu.h"
#include "graphics/IGraphics.h"
#include "graphics/IGuiResize.h"
#include "graphics/IMenuModel.h"

#include <cstdio>

namespace {

constexpr auto kPortCheckPeriod = std::chrono::seconds(1);

// Preferences: one submenu of ports per direction, "None" first, the connected one checked.
struct PortMenu {
    PortDirection direction;
    const char* title;
    std::vector<std::string> names;  // in menu order after "None"
};

IMenuModel PortSubmenu(const PortMenu& ports, const std::string& chosen) {
    IMenuModel menu;
    menu.AddItem("None", chosen.empty() ? kMenuItemChecked : 0);
    for (const std::string& name : ports.names) {
        menu.AddItem(name, name == chosen ? kMenuItemChecked : 0);
    }
    return menu;
}

IBounds MainMenuBounds(IGraphics& graphics) {
    for (const auto& control : graphics.Controls()) {
        if (dynamic_cast<IBasicMainMenu*>(control.get())) return control->Bounds();
    }
    return {};
}

}  // namespace

ControllerApplication::ControllerApplication(std::unique_ptr<MidiPorts> ports,
                                             std::string settingsPath)
    : ports_(std::move(ports)),
      settingsPath_(std::move(settingsPath)),
      remembered_(AppSettings::Load(settingsPath_)) {
    const IBounds strip{0, MorvaneController::kEditorHeight, MorvaneController::kEditorWidth,
                        MorvaneController::kEditorHeight + StatusLineControl::kHeight};
    controller_ = std::make_unique<StandaloneController>(
        [this](const IMidiMessage& message) { return connections_->Send(message); },
        std::make_unique<StatusLineControl>(strip, status_));
    std::vector<int> followed;
    for (const auto& [index, binding] : controller_->Bindings()) {
        if (binding.ccNumber > 0) followed.push_back(binding.ccNumber);
    }
    connections_ = std::make_unique<PortConnections>(*ports_, followed);
    controller_->OnEditorTick([this] { EditorTick(); });
    controller_->SetStandaloneCommands(this);
    controller_->TakeRememberedValues(remembered_.values);
}

ControllerApplication::~ControllerApplication() {
    controller_.reset();  // the editor closes while the ports are still there
    connections_.reset();
}

std::string ControllerApplication::DefaultSettingsPath() {
    return AppSettings::PathBeside(IGuiResize::SettingsPathFor(MorvaneController::kMakerName,
                                                               MorvaneController::kPluginName));
}

void ControllerApplication::ConnectPorts(const AppOptions& options) {
    Report(connections_->NoticeSystemStop());  // no server yet: one message, not one per port
    Choose(PortDirection::kOutput, options.outputPort.value_or(remembered_.outputPort));
    Choose(PortDirection::kInput, options.inputPort.value_or(remembered_.inputPort));
}

void ControllerApplication::Choose(PortDirection direction, const std::string& name) {
    const std::string fault = connections_->Choose(direction, name);
    if (!fault.empty()) Report(fault);
}

void ControllerApplication::EditorTick() {
    // The last tick's alerts open now, once its redraw has shown the status line's news: a
    // message box holds the editor's ticks.
    ShowAlerts();
    if (pendingConnect_) {
        const AppOptions options = *pendingConnect_;
        pendingConnect_.reset();
        ConnectPorts(options);
    }
    std::vector<PortNotice> notices = connections_->NoticeSystemStop();
    for (const IMidiMessage& message : connections_->TakeReceived(controller_->Channel())) {
        controller_->MidiReceived(message);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPortCheck_ >= kPortCheckPeriod) {
        lastPortCheck_ = now;
        for (PortNotice& notice : connections_->CheckPorts()) notices.push_back(std::move(notice));
    }
    const std::string shown = status_.Text();
    if (status_.Update(*connections_, now) && status_.Text() != shown) {
        std::fprintf(stderr, "morvane-controller: status: %s\n", status_.Text().c_str());
        std::fflush(stderr);
    }
    Tell(notices);
}

void ControllerApplication::CheckPorts() { Report(connections_->CheckPorts()); }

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
    if (showingAlerts_) return;
    showingAlerts_ = true;
    while (!alerts_.empty()) {
        const std::string text = alerts_.front();
        alerts_.pop_front();
        controller_->Graphics().ShowMessage(text, kCaption, platform::kMessageBoxOk);
    }
    showingAlerts_ = false;
}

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

bool ControllerApplication::SaveSettings() {
    AppSettings settings;
    settings.outputPort = connections_->Chosen(PortDirection::kOutput);
    settings.inputPort = connections_->Chosen(PortDirection::kInput);
    {
        LockGuard guard(controller_->Lock());
        for (int i = 0; i < controller_->ParameterCount(); ++i) {
            const IParameter& parameter = controller_->Parameter(i);
            if (parameter.kind != kKindNone) settings.values[parameter.name] = parameter.value;
        }
    }
    return settings.Save(settingsPath_);
}

void ControllerApplication::ShowPreferences() {
    const PortMenu ports[] = {
        {PortDirection::kOutput, "MIDI Output",
         connections_->AvailableNames(PortDirection::kOutput)},
        {PortDirection::kInput, "MIDI Input", connections_->AvailableNames(PortDirection::kInput)},
    };
    IMenuModel menu;
    for (const PortMenu& port : ports) {
        menu.AddItem(port.title);
        menu.items.back().submenu = std::make_unique<IMenuModel>(
            PortSubmenu(port, connections_->IsConnected(port.direction)
                                  ? connections_->Chosen(port.direction)
                                  : std::string()));
    }
    IGraphics& graphics = controller_->Graphics();
    const IMenuModel* chosen = graphics.ShowPopupMenu(menu, MainMenuBounds(graphics));
    if (!chosen) return;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        if (chosen != menu.items[i].submenu.get() || chosen->chosenIndex < 0) continue;
        const std::size_t position = std::size_t(chosen->chosenIndex);
        const std::vector<std::string>& names = ports[i].names;
        Choose(ports[i].direction, position == 0 || position > names.size() ? std::string()
                                                                            : names[position - 1]);
        SaveSettings();
    }
}

void ControllerApplication::Quit() {
    quitRequested_ = true;
    if (onQuit_) onQuit_();
}
