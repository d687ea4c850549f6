#include "app/ControllerApplication.h"

#include "editor/IBasicMainMenu.h"
#include "graphics/IGraphics.h"
#include "graphics/IGuiResize.h"
#include "graphics/IMenuModel.h"

#include <cstdio>

namespace {

// A flood of messages cannot hold up the editor: the rest waits for the next tick.
constexpr int kLargestInputPerTick = 256;
constexpr auto kPortCheckPeriod = std::chrono::seconds(1);

// Preferences: one submenu of ports per direction, "None" first, the chosen one checked.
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
    connections_ = std::make_unique<PortConnections>(*ports_);
    controller_ = std::make_unique<StandaloneController>(
        [this](const IMidiMessage& message) { return connections_->Send(message); });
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
    Choose(PortDirection::kOutput, options.outputPort.value_or(remembered_.outputPort));
    Choose(PortDirection::kInput, options.inputPort.value_or(remembered_.inputPort));
}

void ControllerApplication::Choose(PortDirection direction, const std::string& name) {
    const std::string fault = connections_->Choose(direction, name);
    if (!fault.empty()) Report(fault);
}

void ControllerApplication::EditorTick() {
    if (pendingConnect_) {
        const AppOptions options = *pendingConnect_;
        pendingConnect_.reset();
        ConnectPorts(options);
    }
    IMidiMessage message;
    for (int i = 0; i < kLargestInputPerTick && connections_->NextReceived(message); ++i) {
        controller_->MidiReceived(message);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPortCheck_ < kPortCheckPeriod) return;
    lastPortCheck_ = now;
    CheckPorts();
}

void ControllerApplication::CheckPorts() {
    if (checkingPorts_) return;
    checkingPorts_ = true;
    for (const std::string& fault : connections_->CheckStillThere()) Report(fault);
    checkingPorts_ = false;
}

void ControllerApplication::Report(const std::string& message) {
    reported_.push_back(message);
    std::fprintf(stderr, "morvane-controller: %s\n", message.c_str());
    std::fflush(stderr);
    controller_->Graphics().ShowMessage(message, kCaption, platform::kMessageBoxOk);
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
            PortSubmenu(port, connections_->Chosen(port.direction)));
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
