// The CLAP binary interface as this project uses it (the plugin and the project's host):
// records, ids and constants, declared from the published layout of interface version 1.2.10.
// Plain C-layout records; every function takes the plugin or host record first. Sizes and
// offsets are checked at compile time for 64-bit targets, the only ones built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace clap {

using Id = std::uint32_t;
// Marks the absence of an id. ClapHostMainThread uses it to mean no timer is registered, and it
// treats a host that returns it from registerTimer as failing.
constexpr Id kInvalidId = 0xFFFFFFFFu;
constexpr std::size_t kNameSize = 256;   // including the terminating zero
constexpr std::size_t kPathSize = 1024;  // including the terminating zero

// Three 32-bit fields with no padding, 12 bytes in total, as checked below.
struct Version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

// The version this project places in its entry and its descriptor.
constexpr Version kVersion{1, 2, 10};
// Versions before 1.0 were pre-releases and are not binary compatible.
constexpr bool IsCompatible(const Version& version) { return version.major >= 1; }

// ---- Entry and factory ----

struct PluginEntry {
    // The version comes first, so a host can check compatibility before calling anything through
    // the rest of the entry.
    Version clapVersion;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};

// Compared by content with strcmp in EntryFactory, not by pointer.
constexpr const char* kPluginFactoryId = "clap.plugin-factory";

struct Host;
struct Plugin;

// All strings are borrowed and must outlive every use by the host; the entry code points them at
// string literals.
struct PluginDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features;  // ends with a null; never null itself
};

// Each call receives the factory table itself as its first argument.
struct PluginFactory {
    std::uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, std::uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};

// ---- Processing ----

enum EventType : std::uint16_t {
    // These values are fixed by the binary interface and travel in the header's 16-bit type field.
    kEventNoteOn = 0,
    kEventNoteOff = 1,
    kEventNoteChoke = 2,
    kEventNoteEnd = 3,
    kEventNoteExpression = 4,
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
    kEventMidi = 10,
    kEventMidiSysex = 11,
    kEventMidi2 = 12,
};

// The event types above apply only in this space; an event from another space uses that space's
// own type numbering.
constexpr std::uint16_t kCoreEventSpaceId = 0;

enum EventFlags : std::uint32_t {
    // Bit flags combined in the header's flags field; both may be set at once.
    kEventIsLive = 1u << 0,
    kEventDontRecord = 1u << 1,
};

// Every event starts with this header. Because size covers the whole event, lists can be walked
// and copied without knowing the type; a MidiEvent, for example, has size 24.
struct EventHeader {
    std::uint32_t size;  // of the whole event
    std::uint32_t time;  // sample offset within the block
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

// NOTE_ON, NOTE_OFF, NOTE_CHOKE, NOTE_END. -1 in the ids, port, channel or key is a wildcard.
struct NoteEvent {
    // A NoteEvent is identified by header.type being one of the four note types.
    EventHeader header;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double velocity;  // 0..1; a note-on of velocity 0 is still a note-on
};

struct ParamValueEvent {
    EventHeader header;
    Id paramId;
    void* cookie;  // the one given in the parameter's info, or null
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct ParamGestureEvent {
    EventHeader header;
    Id paramId;
};

// data holds the three raw bytes of one MIDI message; the struct is padded to 24 bytes.
struct MidiEvent {
    EventHeader header;
    std::uint16_t portIndex;
    std::uint8_t data[3];
};

struct MidiSysexEvent {
    EventHeader header;
    std::uint16_t portIndex;
    const std::uint8_t* buffer;  // valid during the call that carries it only
    std::uint32_t size;
};

// The host owns ctx and reads it through size and get; an index must be below size.
struct InputEvents {
    void* ctx;
    std::uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, std::uint32_t index);
};

struct OutputEvents {
    void* ctx;
    // Copies `event->size` bytes; false when the host has no room.
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

// Bit n of constantMask set means that channel n holds a single value for the whole block.
struct AudioBuffer {
    float** data32;  // exactly one of data32 and data64 is set
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    std::uint64_t constantMask;
};

// Only declared, because it is reached only through Process::transport.
struct TransportEvent;

// Audio buffers are arrays of audioInputsCount and audioOutputsCount entries, each channelCount
// channels of framesCount samples.
struct Process {
    std::int64_t steadyTime;  // -1 when unknown
    std::uint32_t framesCount;
    const TransportEvent* transport;  // null when free running
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

enum ProcessStatus : std::int32_t {
    // process returns one of these. Returning 0 reports an error to the host.
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

// ---- Plugin and host ----

struct Plugin {
    const PluginDescriptor* desc;
    // Reserved for the plugin's own use; the host does not interpret it.
    void* pluginData;
    // The trailing comments give the thread each call runs on and the state the plugin must be in.
    bool (*init)(const Plugin* plugin);                      // main
    void (*destroy)(const Plugin* plugin);                   // main, inactive
    bool (*activate)(const Plugin* plugin, double sampleRate, std::uint32_t minFrames,
                     std::uint32_t maxFrames);               // main, inactive
    void (*deactivate)(const Plugin* plugin);                // main, active
    bool (*startProcessing)(const Plugin* plugin);           // audio, active
    void (*stopProcessing)(const Plugin* plugin);            // audio, processing
    void (*reset)(const Plugin* plugin);                     // audio, active
    std::int32_t (*process)(const Plugin* plugin, const Process* process);  // audio, processing
    const void* (*getExtension)(const Plugin* plugin, const char* id);     // any, after init
    void (*onMainThread)(const Plugin* plugin);              // main, after request_callback
};

struct Host {
    // The plugin checks this with IsCompatible before creating an instance.
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*getExtension)(const Host* host, const char* id);  // any, from plugin init on
    void (*requestRestart)(const Host* host);                        // any
    void (*requestProcess)(const Host* host);                        // any
    // Asks the host to call the plugin's onMainThread later on the main thread; this is how
    // ClapHostMainThread's fallback reaches the main thread.
    void (*requestCallback)(const Host* host);                       // any: on_main_thread later
};

// ---- Extension ids ----

constexpr const char* kExtParams = "clap.params";
constexpr const char* kExtState = "clap.state";
constexpr const char* kExtNotePorts = "clap.note-ports";
constexpr const char* kExtAudioPorts = "clap.audio-ports";
constexpr const char* kExtGui = "clap.gui";
constexpr const char* kExtTimerSupport = "clap.timer-support";
constexpr const char* kExtPosixFdSupport = "clap.posix-fd-support";
// Declared but not served by the plugin's GetExtension; these name host-side extensions.
constexpr const char* kExtThreadCheck = "clap.thread-check";
constexpr const char* kExtLog = "clap.log";

// ---- Parameters ----

enum ParamInfoFlags : std::uint32_t {
    // Flags are OR'd into ParamInfo::flags; for example, a stepped automatable parameter has 1 |
    // 32 = 33.
    kParamIsStepped = 1u << 0,
    kParamIsPeriodic = 1u << 1,
    kParamIsHidden = 1u << 2,
    kParamIsReadonly = 1u << 3,
    kParamIsBypass = 1u << 4,
    kParamIsAutomatable = 1u << 5,
    kParamIsModulatable = 1u << 10,
    kParamRequiresProcess = 1u << 15,
    // An enum parameter must also set kParamIsStepped.
    kParamIsEnum = 1u << 16,  // needs kParamIsStepped
};

// The name and module strings must end within their fixed arrays.
struct ParamInfo {
    Id id;  // stable forever
    std::uint32_t flags;
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];  // '/'-separated path
    double minValue;
    double maxValue;
    // The default is expected to lie within minValue..maxValue.
    double defaultValue;
};

struct PluginParams {
    std::uint32_t (*count)(const Plugin* plugin);                                        // main
    bool (*getInfo)(const Plugin* plugin, std::uint32_t index, ParamInfo* info);          // main
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);                   // main
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* text,
                        std::uint32_t capacity);                                          // main
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);  // main
    // Audio thread while active, main thread otherwise; never during process.
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Flags a host's rescan receives, OR'd together.
enum ParamRescanFlags : std::uint32_t {
    kParamRescanValues = 1u << 0,
    kParamRescanText = 1u << 1,
    kParamRescanInfo = 1u << 2,
    kParamRescanAll = 1u << 3,  // only while inactive
};

// Passed to clear for one parameter id.
enum ParamClearFlags : std::uint32_t {
    kParamClearAll = 1u << 0,
    kParamClearAutomations = 1u << 1,
    kParamClearModulations = 1u << 2,
};

// Lets the plugin tell the host that parameter values, text or info have changed.
struct HostParams {
    void (*rescan)(const Host* host, std::uint32_t flags);             // main
    void (*clear)(const Host* host, Id paramId, std::uint32_t flags);  // main
    void (*requestFlush)(const Host* host);                            // any but audio
};

// ---- State ----

struct IStream {
    // A reader loops until read returns 0 or -1, since a single call may return fewer bytes than
    // asked.
    void* ctx;
    // Bytes read, 0 at the end, -1 on error; may read fewer than asked.
    std::int64_t (*read)(const IStream* stream, void* buffer, std::uint64_t size);
};

struct OStream {
    // Owned by the host, passed back through write.
    void* ctx;
    // Bytes written, -1 on error; may write fewer than asked.
    std::int64_t (*write)(const OStream* stream, const void* buffer, std::uint64_t size);
};

struct PluginState {
    bool (*save)(const Plugin* plugin, const OStream* stream);  // main
    bool (*load)(const Plugin* plugin, const IStream* stream);  // main
};

struct HostState {
    void (*markDirty)(const Host* host);  // main
};

// ---- Ports ----

enum NoteDialect : std::uint32_t {
    // Single bits OR'd into supportedDialects, while preferredDialect holds exactly one of them.
    kNoteDialectClap = 1u << 0,
    kNoteDialectMidi = 1u << 1,
    kNoteDialectMidiMpe = 1u << 2,
    kNoteDialectMidi2 = 1u << 3,
};

struct NotePortInfo {
    Id id;
    std::uint32_t supportedDialects;
    std::uint32_t preferredDialect;  // one bit
    char name[kNameSize];
};

struct PluginNotePorts {
    std::uint32_t (*count)(const Plugin* plugin, bool isInput);                               // main
    bool (*get)(const Plugin* plugin, std::uint32_t index, bool isInput, NotePortInfo* info);  // main
};

// Compared by content, so a host may pass its own copy of the string.
constexpr const char* kPortMono = "mono";
constexpr const char* kPortStereo = "stereo";

enum AudioPortFlags : std::uint32_t {
    // Audio port flags combine by OR; the entry code sets 1 | 2 = 3 for its stereo ports.
    kAudioPortIsMain = 1u << 0,
    kAudioPortSupports64Bits = 1u << 1,
    kAudioPortPrefers64Bits = 1u << 2,
    kAudioPortRequiresCommonSampleSize = 1u << 3,
};

struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;  // kPortStereo, ... or null
    Id inPlacePair;        // kInvalidId when none
};

struct PluginAudioPorts {
    std::uint32_t (*count)(const Plugin* plugin, bool isInput);                                // main
    bool (*get)(const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);  // main
};

// ---- Editor ----

constexpr const char* kWindowApiX11 = "x11";
constexpr const char* kWindowApiWin32 = "win32";

// api says which union member holds the window: x11 for an X11 window id, win32 for a window
// handle.
struct Window {
    const char* api;
    union {
        unsigned long x11;  // 4 bytes on Win64; the union keeps 8
        void* win32;
        void* ptr;
    };
};

// Returned only when canResize is true; the entry code returns false for both.
struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

// All on the main thread.
struct PluginGui {
    // isFloating picks between a separate window and one embedded in a host parent given by
    // setParent.
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    bool (*adjustSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

// All thread-safe.
struct HostGui {
    // These let the plugin ask the host to resize, show or hide the editor, or tell it the editor
    // was closed.
    void (*resizeHintsChanged)(const Host* host);
    bool (*requestResize)(const Host* host, std::uint32_t width, std::uint32_t height);
    bool (*requestShow)(const Host* host);
    bool (*requestHide)(const Host* host);
    void (*closed)(const Host* host, bool wasDestroyed);
};

// ---- Main-thread services ----

struct PluginTimerSupport {
    // The host calls back with the id registerTimer returned, so one plugin can tell its own
    // timers apart.
    void (*onTimer)(const Plugin* plugin, Id timerId);  // main
};

struct HostTimerSupport {
    // On success, registerTimer writes the new id through its last argument.
    bool (*registerTimer)(const Host* host, std::uint32_t periodMs, Id* timerId);  // main
    bool (*unregisterTimer)(const Host* host, Id timerId);                          // main
};

enum PosixFdFlags : std::uint32_t {
    // Bits OR'd for registerFd and reported back to onFd; ClapHostMainThread asks for kFdRead |
    // kFdError, which is 5.
    kFdRead = 1u << 0,
    kFdWrite = 1u << 1,
    kFdError = 1u << 2,
};

struct PluginPosixFdSupport {
    void (*onFd)(const Plugin* plugin, int fd, std::uint32_t flags);  // main, level-triggered
};

struct HostPosixFdSupport {
    // The host then reports readiness of fd through the plugin's onFd until unregisterFd is
    // called.
    bool (*registerFd)(const Host* host, int fd, std::uint32_t flags);  // main
    bool (*modifyFd)(const Host* host, int fd, std::uint32_t flags);    // main
    bool (*unregisterFd)(const Host* host, int fd);                     // main
};

struct HostThreadCheck {
    // Lets a plugin confirm which thread a call arrived on.
    bool (*isMainThread)(const Host* host);   // any
    bool (*isAudioThread)(const Host* host);  // any
};

enum LogSeverity : std::int32_t {
    // Severity passed with each log message; the last two blame the host or the plugin rather than
    // describing an ordinary event.
    kLogDebug = 0,
    kLogInfo = 1,
    kLogWarning = 2,
    kLogError = 3,
    kLogFatal = 4,
    kLogHostMisbehaving = 5,
    kLogPluginMisbehaving = 6,
};

struct HostLog {
    void (*log)(const Host* host, std::int32_t severity, const char* message);  // any
};

// ---- Layout checks ----

static_assert(sizeof(void*) == 8, "built for 64-bit targets only");
// Every bool field in these records is assumed to be one byte, so the offsets below stay fixed.
static_assert(sizeof(bool) == 1);
// 3 × 4 = 12 bytes, with no padding.
static_assert(sizeof(Version) == 12);
// The 12-byte version pads to 16 for the first pointer, then three 8-byte pointers follow: 16 + 24
// = 40.
static_assert(sizeof(PluginEntry) == 40 && offsetof(PluginEntry, init) == 16 &&
              offsetof(PluginEntry, deinit) == 24 && offsetof(PluginEntry, getFactory) == 32);
// Three function pointers, 3 × 8 = 24.
static_assert(sizeof(PluginFactory) == 24);
// 16 bytes for the padded version, then nine pointers: 16 + 72 = 88, with features last at 80.
static_assert(sizeof(PluginDescriptor) == 88 && offsetof(PluginDescriptor, id) == 16 &&
              offsetof(PluginDescriptor, features) == 80);
// Twelve 8-byte members, 96 bytes. init sits at 16, after desc and pluginData.
static_assert(sizeof(Plugin) == 96 && offsetof(Plugin, init) == 16 &&
              offsetof(Plugin, process) == 72 && offsetof(Plugin, onMainThread) == 88);
// The version pads to 16, then nine pointers follow: getExtension at 16 + 5 × 8 = 56 and
// requestCallback at 16 + 8 × 8 = 80.
static_assert(sizeof(Host) == 88 && offsetof(Host, hostData) == 16 &&
              offsetof(Host, getExtension) == 56 && offsetof(Host, requestCallback) == 80);
// 4 + 4 + 2 + 2 + 4 = 16 bytes with 4-byte alignment, so the header can start any event without
// padding.
static_assert(sizeof(EventHeader) == 16 && alignof(EventHeader) == 4 && offsetof(EventHeader, time) == 4 &&
              offsetof(EventHeader, spaceId) == 8 && offsetof(EventHeader, type) == 10 &&
              offsetof(EventHeader, flags) == 12);
// key ends at 26 and the double pads to 32, giving 40 in total.
static_assert(sizeof(NoteEvent) == 40 && offsetof(NoteEvent, noteId) == 16 &&
              offsetof(NoteEvent, portIndex) == 20 && offsetof(NoteEvent, channel) == 22 &&
              offsetof(NoteEvent, key) == 24 && offsetof(NoteEvent, velocity) == 32);
// paramId ends at 20, so cookie pads to 24. key ends at 42, so value pads to 48, giving 56 in
// total.
static_assert(sizeof(ParamValueEvent) == 56 && offsetof(ParamValueEvent, paramId) == 16 &&
              offsetof(ParamValueEvent, cookie) == 24 && offsetof(ParamValueEvent, noteId) == 32 &&
              offsetof(ParamValueEvent, portIndex) == 36 && offsetof(ParamValueEvent, channel) == 38 &&
              offsetof(ParamValueEvent, key) == 40 && offsetof(ParamValueEvent, value) == 48);
// 16 + 4 = 20 bytes, with no tail padding because the largest alignment is 4.
static_assert(sizeof(ParamGestureEvent) == 20 && offsetof(ParamGestureEvent, paramId) == 16);
// portIndex takes bytes 16 to 18 and data 18 to 21, and the struct rounds up to 24.
static_assert(sizeof(MidiEvent) == 24 && offsetof(MidiEvent, portIndex) == 16 && offsetof(MidiEvent, data) == 18);
// portIndex ends at 18, buffer pads to 24, size ends at 36, and the struct rounds to 40.
static_assert(sizeof(MidiSysexEvent) == 40);
// InputEvents is three pointers and OutputEvents is two.
static_assert(sizeof(InputEvents) == 24 && sizeof(OutputEvents) == 16);
// Two pointers (16), two 32-bit counts (24), then the 64-bit mask ends at 32.
static_assert(sizeof(AudioBuffer) == 32 && offsetof(AudioBuffer, data64) == 8 &&
              offsetof(AudioBuffer, channelCount) == 16 && offsetof(AudioBuffer, latency) == 20 &&
              offsetof(AudioBuffer, constantMask) == 24);
// steadyTime takes 8 bytes and framesCount ends at 12, padding to 16; then six pointers and two
// counts fill 16 to 64.
static_assert(sizeof(Process) == 64 && offsetof(Process, framesCount) == 8 && offsetof(Process, transport) == 16 &&
              offsetof(Process, audioInputs) == 24 && offsetof(Process, audioOutputs) == 32 &&
              offsetof(Process, audioInputsCount) == 40 && offsetof(Process, audioOutputsCount) == 44 &&
              offsetof(Process, inEvents) == 48 && offsetof(Process, outEvents) == 56);
// id and flags take 8 bytes, cookie 8 more, then name 256 and module 1024 reach 1296, and three
// doubles reach 1320.
static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, cookie) == 8 && offsetof(ParamInfo, name) == 16 &&
              offsetof(ParamInfo, module) == 272 && offsetof(ParamInfo, minValue) == 1296 &&
              offsetof(ParamInfo, maxValue) == 1304 && offsetof(ParamInfo, defaultValue) == 1312);
static_assert(sizeof(PluginParams) == 48 && sizeof(HostParams) == 24);
static_assert(sizeof(IStream) == 16 && sizeof(OStream) == 16);
// Three 32-bit fields plus a 256-byte name make 268 bytes, with only 4-byte alignment.
static_assert(sizeof(NotePortInfo) == 268 && alignof(NotePortInfo) == 4 &&
              offsetof(NotePortInfo, supportedDialects) == 4 && offsetof(NotePortInfo, preferredDialect) == 8 &&
              offsetof(NotePortInfo, name) == 12);
// name takes bytes 4 to 260. channelCount ends at 268, so portType pads to 272; inPlacePair ends
// at 284 and the struct rounds to 288.
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, name) == 4 &&
              offsetof(AudioPortInfo, flags) == 260 && offsetof(AudioPortInfo, channelCount) == 264 &&
              offsetof(AudioPortInfo, portType) == 272 && offsetof(AudioPortInfo, inPlacePair) == 280);
// The api pointer plus the 8-byte union make 16 bytes.
static_assert(sizeof(Window) == 16 && offsetof(Window, x11) == 8);
// Three bools take bytes 0 to 3 and pad to 4, then two 32-bit values reach 12.
static_assert(sizeof(GuiResizeHints) == 12 && offsetof(GuiResizeHints, aspectRatioWidth) == 4 &&
              offsetof(GuiResizeHints, aspectRatioHeight) == 8);
// Both tables consist only of function pointers: 15 in the plugin's and 5 in the host's.
static_assert(sizeof(PluginGui) == 15 * sizeof(void*) && sizeof(HostGui) == 5 * sizeof(void*));

}  // namespace clap
