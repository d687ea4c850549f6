// The symbols a CLAP host looks up: clap_entry, its factory with the one plugin, and the
// plugin's function tables, each passing the call to its ClapController.
#include "clap/ClapController.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
// On Windows the symbol has to be exported with dllexport. extern "C" keeps the name clap_entry
// unmangled so the host can look it up by that exact name.
#define MORVANE_CLAP_EXPORT extern "C" __declspec(dllexport)
#else
// Default visibility keeps clap_entry exported even when the build hides symbols by default.
#define MORVANE_CLAP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The host finds the end of the feature list by its trailing null pointer, so the nullptr must
// stay last.
const char* const kFeatures[] = {"audio-effect", "utility", "stereo", nullptr};

// This is the only descriptor. The factory returns it at index 0 and every created record points
// to it. CreatePlugin compares the requested id against its id string, so changing that string
// changes the id hosts must ask for. The url, manual and support fields are left as empty strings.
const clap::PluginDescriptor kDescriptor = {
    clap::kVersion, "com.brackenmoor.morvane-controller", "Morvane Controller", ControllerCore::kMakerName, "", "", "",
    "1.0.0", "Remote panel for the Morvane synthesizer's MIDI interface", kFeatures};

// Every callback below receives only the plugin record. This recovers the controller that owns
// that record.
ClapController& Of(const clap::Plugin* plugin) { return ClapController::Of(plugin); }

// ---- plugin ----

bool Init(const clap::Plugin* plugin) { return Of(plugin).Init(); }

// Per the interface, destroy comes on the main thread while the plugin is inactive.
void Destroy(const clap::Plugin* plugin) {
    Of(plugin).CheckMainThread("destroy");
    // The editor is torn down while the controller still exists. The delete on the next line frees
    // the record the host holds, so nothing may touch the record or the controller afterwards.
    Of(plugin).GuiDestroy();
    delete &Of(plugin);
}

// The host's minimum and maximum frame counts are ignored; only the sample rate is passed on.
bool Activate(const clap::Plugin* plugin, double rate, std::uint32_t, std::uint32_t) { return Of(plugin).Activate(rate); }
void Deactivate(const clap::Plugin* plugin) { Of(plugin).Deactivate(); }
bool StartProcessing(const clap::Plugin* plugin) { return Of(plugin).StartProcessing(); }
void StopProcessing(const clap::Plugin* plugin) { Of(plugin).StopProcessing(); }
void Reset(const clap::Plugin* plugin) { Of(plugin).Reset(); }

std::int32_t Process(const clap::Plugin* plugin, const clap::Process* process) {
    // A null process pointer is answered with kProcessError instead of being dereferenced.
    return process != nullptr ? Of(plugin).Process(*process) : clap::kProcessError;
}

void OnMainThread(const clap::Plugin* plugin) { Of(plugin).OnMainThread(); }

// ---- timer-support, posix-fd-support: the X11 editor is served through them ----

void OnTimer(const clap::Plugin* plugin, clap::Id id) { Of(plugin).OnTimer(id); }
#ifndef _WIN32
// Built only off Windows, matching the posix-fd-support table that GetExtension exposes there.
void OnFd(const clap::Plugin* plugin, int fd, std::uint32_t flags) { Of(plugin).OnFd(fd, flags); }
#endif

// ---- params ----

std::uint32_t ParamCount(const clap::Plugin* plugin) {
    // Each params callback runs CheckMainThread with the name of its call before doing any work,
    // since the interface declares these as main-thread calls.
    Of(plugin).CheckMainThread("params.count");
    return Of(plugin).Parameters().Count();
}

bool ParamInfo(const clap::Plugin* plugin, std::uint32_t position, clap::ParamInfo* info) {
    Of(plugin).CheckMainThread("params.get_info");
    // A null info pointer gives false without reaching Parameters.
    return info != nullptr && Of(plugin).Parameters().Info(position, *info);
}

bool ParamValue(const clap::Plugin* plugin, clap::Id id, double* value) {
    Of(plugin).CheckMainThread("params.get_value");
    // Unlike the other parameter lookups, the current value comes from the controller itself
    // rather than from Parameters.
    return value != nullptr && Of(plugin).Value(id, *value);
}

bool ValueToText(const clap::Plugin* plugin, clap::Id id, double value, char* text, std::uint32_t capacity) {
    Of(plugin).CheckMainThread("params.value_to_text");
    return Of(plugin).Parameters().ValueToText(id, value, text, capacity);
}

bool TextToValue(const clap::Plugin* plugin, clap::Id id, const char* text, double* value) {
    Of(plugin).CheckMainThread("params.text_to_value");
    // A null result pointer gives false before any parsing happens.
    return value != nullptr && Of(plugin).Parameters().TextToValue(id, text, *value);
}

void Flush(const clap::Plugin* plugin, const clap::InputEvents* in, const clap::OutputEvents* out) {
    // Flush runs no thread check, because the interface allows it on the audio thread while the
    // plugin is active. Both event lists are passed on as given.
    Of(plugin).Flush(in, out);
}

// ---- state ----

bool SaveState(const clap::Plugin* plugin, const clap::OStream* stream) { return Of(plugin).SaveState(stream); }
// Both state calls hand the host's stream pointers straight to the controller.
bool LoadState(const clap::Plugin* plugin, const clap::IStream* stream) { return Of(plugin).LoadState(stream); }

// ---- ports ----

std::uint32_t AudioPortCount(const clap::Plugin* plugin, bool) {
    // The direction flag is ignored, so there is exactly one audio port for input and one for
    // output.
    Of(plugin).CheckMainThread("audio_ports.count");
    return 1;
}

bool AudioPort(const clap::Plugin* plugin, std::uint32_t index, bool isInput, clap::AudioPortInfo* info) {
    Of(plugin).CheckMainThread("audio_ports.get");
    // Only index 0 exists. Any other index, or a null info pointer, gives false.
    if (index != 0 || info == nullptr) return false;
    *info = {};
    info->id = 0;
    // snprintf truncates to the array size and always terminates the string, so the name fits
    // kNameSize.
    std::snprintf(info->name, sizeof info->name, isInput ? "Stereo in" : "Stereo out");
    // The port is the main one and accepts 64-bit buffers as well as 32-bit ones.
    info->flags = clap::kAudioPortIsMain | clap::kAudioPortSupports64Bits;
    info->channelCount = 2;
    info->portType = clap::kPortStereo;
    info->inPlacePair = 0;
    return true;
}

std::uint32_t NotePortCount(const clap::Plugin* plugin, bool) {
    // As with audio, one note port in each direction.
    Of(plugin).CheckMainThread("note_ports.count");
    return 1;
}

bool NotePort(const clap::Plugin* plugin, std::uint32_t index, bool isInput, clap::NotePortInfo* info) {
    Of(plugin).CheckMainThread("note_ports.get");
    if (index != 0 || info == nullptr) return false;
    *info = {};
    info->id = 0;
    // Hosts send notes as note events even to a MIDI port: both are taken in.
    info->supportedDialects = isInput ? (clap::kNoteDialectClap | clap::kNoteDialectMidi) : clap::kNoteDialectMidi;
    // MIDI is preferred in both directions, so the host is asked to send raw MIDI where it can.
    info->preferredDialect = clap::kNoteDialectMidi;
    std::snprintf(info->name, sizeof info->name, isInput ? "MIDI in" : "MIDI out");
    return true;
}

// ---- gui ----

bool GuiIsApiSupported(const clap::Plugin* plugin, const char* api, bool isFloating) {
    Of(plugin).CheckMainThread("gui.is_api_supported");
    // Only the embedded, non-floating window of WindowApi is accepted. A floating request or any
    // other api gives false.
    return api != nullptr && std::strcmp(api, ClapController::WindowApi()) == 0 && !isFloating;
}

bool GuiPreferredApi(const clap::Plugin* plugin, const char** api, bool* isFloating) {
    Of(plugin).CheckMainThread("gui.get_preferred_api");
    // Both out pointers are required; if either is null, nothing is written.
    if (api == nullptr || isFloating == nullptr) return false;
    *api = ClapController::WindowApi();
    *isFloating = false;
    return true;
}

bool GuiCreate(const clap::Plugin* plugin, const char* api, bool isFloating) { return Of(plugin).GuiCreate(api, isFloating); }
void GuiDestroy(const clap::Plugin* plugin) { Of(plugin).GuiDestroy(); }

bool GuiSetScale(const clap::Plugin* plugin, double scale) { return Of(plugin).GuiSetScale(scale); }

bool GuiGetSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
    // The sizes are filled in by GuiSize only when both pointers are present.
    return width != nullptr && height != nullptr && Of(plugin).GuiSize(*width, *height);
}

bool GuiCanResize(const clap::Plugin* plugin) {
    Of(plugin).CheckMainThread("gui.can_resize");
    // The editor has a fixed size, so resizing is refused and getResizeHints below also returns
    // false.
    return false;
}

bool GuiResizeHints(const clap::Plugin* plugin, clap::GuiResizeHints*) {
    Of(plugin).CheckMainThread("gui.get_resize_hints");
    return false;
}

bool GuiAdjustSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
    // Whatever size the host proposes, the answer is the editor's own fixed size.
    return width != nullptr && height != nullptr && Of(plugin).GuiSize(*width, *height);
}

bool GuiSetSize(const clap::Plugin* plugin, std::uint32_t width, std::uint32_t height) {
    return Of(plugin).GuiSetSize(width, height);
}

bool GuiSetParent(const clap::Plugin* plugin, const clap::Window* window) { return Of(plugin).GuiSetParent(window); }
// Floating windows are refused, so transient parenting is declined and title suggestions are
// dropped.
bool GuiSetTransient(const clap::Plugin*, const clap::Window*) { return false; }
void GuiSuggestTitle(const clap::Plugin*, const char*) {}
bool GuiShow(const clap::Plugin* plugin) { return Of(plugin).GuiShow(); }
bool GuiHide(const clap::Plugin* plugin) { return Of(plugin).GuiHide(); }

const void* GetExtension(const clap::Plugin*, const char* id) {
    // These tables are function-local statics, built once on first use and kept for the life of
    // the process, so the pointers handed out stay valid. One set serves every instance, because
    // each entry recovers its controller from the record.
    static const clap::PluginParams kParams = {&ParamCount, &ParamInfo, &ParamValue, &ValueToText, &TextToValue, &Flush};
    static const clap::PluginState kState = {&SaveState, &LoadState};
    static const clap::PluginAudioPorts kAudioPorts = {&AudioPortCount, &AudioPort};
    static const clap::PluginNotePorts kNotePorts = {&NotePortCount, &NotePort};
    // Aggregate initialisation fills fields in declaration order, so this list must follow
    // PluginGui's field order exactly.
    static const clap::PluginGui kGui = {&GuiIsApiSupported, &GuiPreferredApi, &GuiCreate,    &GuiDestroy,
                                         &GuiSetScale,       &GuiGetSize,      &GuiCanResize, &GuiResizeHints,
                                         &GuiAdjustSize,     &GuiSetSize,      &GuiSetParent, &GuiSetTransient,
                                         &GuiSuggestTitle,   &GuiShow,         &GuiHide};
    // A null id gives null, as does any id not matched below.
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, clap::kExtAudioPorts) == 0) return &kAudioPorts;
    if (std::strcmp(id, clap::kExtNotePorts) == 0) return &kNotePorts;
    if (std::strcmp(id, clap::kExtParams) == 0) return &kParams;
    if (std::strcmp(id, clap::kExtState) == 0) return &kState;
    if (std::strcmp(id, clap::kExtGui) == 0) return &kGui;
    static const clap::PluginTimerSupport kTimerSupport = {&OnTimer};
    if (std::strcmp(id, clap::kExtTimerSupport) == 0) return &kTimerSupport;
#ifndef _WIN32
    static const clap::PluginPosixFdSupport kFdSupport = {&OnFd};
    // The posix-fd table is offered only off Windows.
    if (std::strcmp(id, clap::kExtPosixFdSupport) == 0) return &kFdSupport;
#endif
    return nullptr;
}

// ---- entry and factory ----

std::uint32_t PluginCount(const clap::PluginFactory*) { return 1; }

const clap::PluginDescriptor* Descriptor(const clap::PluginFactory*, std::uint32_t index) {
    // Only index 0 has a descriptor, which matches the count of 1 from PluginCount.
    return index == 0 ? &kDescriptor : nullptr;
}

const clap::Plugin* CreatePlugin(const clap::PluginFactory*, const clap::Host* host, const char* id) {
    // Creation is rejected for a null host or id, a host whose major version is below 1, or any id
    // other than the descriptor's.
    if (host == nullptr || id == nullptr || !clap::IsCompatible(host->clapVersion) ||
        std::strcmp(id, kDescriptor.id) != 0) {
        return nullptr;
    }
    // The controller is allocated here and freed only by Destroy through delete on the record.
    auto* controller = new ClapController(host);
    // Record() returns a const pointer to the record inside the controller. The cast lets this
    // code fill in the function table before the host sees the record. pluginData is not set here.
    clap::Plugin* record = const_cast<clap::Plugin*>(controller->Record());
    record->desc = &kDescriptor;
    record->init = &Init;
    record->destroy = &Destroy;
    record->activate = &Activate;
    record->deactivate = &Deactivate;
    record->startProcessing = &StartProcessing;
    record->stopProcessing = &StopProcessing;
    record->reset = &Reset;
    record->process = &Process;
    record->getExtension = &GetExtension;
    record->onMainThread = &OnMainThread;
    // The host gets the record that is embedded in the controller, and ClapController::Of later
    // maps that record back to the controller.
    return record;
}

// The getFactory entry hands this table out in answer to the plugin-factory id.
const clap::PluginFactory kFactory = {&PluginCount, &Descriptor, &CreatePlugin};

// Nothing is set up per entry: init and deinit may come any number of times.
bool EntryInit(const char*) { return true; }

void EntryDeinit() {}

const void* EntryFactory(const char* id) {
    // Only the plugin-factory id is served; every other id, and null, gives null.
    return id != nullptr && std::strcmp(id, clap::kPluginFactoryId) == 0 ? &kFactory : nullptr;
}

}  // namespace

// This is the only exported symbol. The host reads the version first and then calls through the
// three function pointers.
MORVANE_CLAP_EXPORT const clap::PluginEntry clap_entry = {clap::kVersion, &EntryInit, &EntryDeinit, &EntryFactory};
