/*
 * Drives one CLAP plugin from a line-based script. The first word of each line picks a handler
 * from a command table, and the handler parses its arguments, calls the plugin through the host
 * services, prints the outcome and returns whether the step passed. The script object carries the
 * plugin's lifetime across lines (the entry, the plugin, the active and processing flags, the
 * queued input events, the output log and the editor window), so steps must come in a host's
 * order: open, activate, start-processing, then process. Close undoes them in reverse, and Finish
 * runs Close when a plugin is still open. Audio-thread calls run inside an AudioScope, and idle
 * and the editor pump serve the plugin's requests, timers and descriptors between commands.
 */
#include "ClapScript.h"

#include "ClapAudioBlock.h"
#include "ClapPluginReport.h"
#include "ClapStateStreams.h"
#include "ScriptArguments.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef _WIN32
#include <poll.h>
#endif

namespace {

// Upper bound for block and activation frame counts (1048576). Load reuses it as the most bytes it
// keeps.
constexpr long long kMostFrames = 1 << 20;
// Event times may go up to the largest value a 32-bit unsigned time holds.
constexpr long long kMostTime = 0xFFFFFFFFll;
// State streams move this many bytes per call at most, as a stingy host would.
constexpr std::size_t kStreamStep = 7;

// Indexes the table by status 0 to 4. A negative or larger status prints "unknown".
const char* StatusName(std::int32_t status) {
    static const char* const kNames[] = {"error", "continue", "continue-if-not-quiet", "tail", "sleep"};
    return status >= 0 && status < 5 ? kNames[status] : "unknown";
}

// The range check comes before the narrowing cast, so an out-of-range word fails instead of
// wrapping around.
bool ParseTime(const std::string& word, std::uint32_t& time) {
    long long value = 0;
    if (!ParseInteger(word, 0, kMostTime, value)) return false;
    time = std::uint32_t(value);
    return true;
}

bool ParseId(const std::string& word, clap::Id& id) {
    long long value = 0;
    if (!ParseInteger(word, 0, 0xFFFFFFFFll, value)) return false;
    id = clap::Id(value);
    return true;
}

}  // namespace

// Each entry holds a name, a usage text, a handler and whether an open plugin is required. Only
// withhold, open and rule-breaks run without one. Gesture and Note each serve two names and tell
// them apart by args[0].
const ClapScript::Command ClapScript::kCommands[] = {
    {"withhold", "<extension-id>...  the host offers these extensions no more (to plugins opened after it)", &ClapScript::Withhold, false},
    {"open", "[plugin-id]  entry init, the factory, create_plugin (the first plugin by default) and init", &ClapScript::Open, false},
    {"close", "  stop, deactivate and destroy the plugin, then the entry's deinit", &ClapScript::Close, true},
    {"report", "  the descriptor, the extensions answered, the audio and note ports", &ClapScript::Report, true},
    {"params", "  every parameter's info, value and text", &ClapScript::Params, true},
    {"value-text", "<id> <value>  params.value_to_text", &ClapScript::ValueText, true},
    {"text-value", "<id> <text>  params.text_to_value", &ClapScript::TextValue, true},
    {"activate", "<rate> <min-frames> <max-frames>  plugin.activate", &ClapScript::Activate, true},
    {"deactivate", "  plugin.deactivate", &ClapScript::Deactivate, true},
    {"start-processing", "  plugin.start_processing (audio thread)", &ClapScript::StartProcessing, true},
    {"stop-processing", "  plugin.stop_processing (audio thread)", &ClapScript::StopProcessing, true},
    {"param-value", "<time> <id> <value>  queue a parameter value event", &ClapScript::ParamValue, true},
    {"gesture-begin", "<time> <id>  queue a gesture begin event", &ClapScript::Gesture, true},
    {"gesture-end", "<time> <id>  queue a gesture end event", &ClapScript::Gesture, true},
    {"midi", "<time> <status> <data1> <data2>  queue a MIDI event (hex bytes)", &ClapScript::Midi, true},
    {"sysex", "<time> <byte>...  queue a system-exclusive event (hex bytes)", &ClapScript::Sysex, true},
    {"event", "<time> <type> <size>  queue a core event of that type and size with a zeroed body (MIDI 2.0: 12 36)", &ClapScript::BlankEvent, true},
    {"note-on", "<time> <channel> <key> <velocity 0..1>  queue a note-on event", &ClapScript::Note, true},
    {"note-off", "<time> <channel> <key> <velocity 0..1>  queue a note-off event", &ClapScript::Note, true},
    {"out-capacity", "<events>  how many output events a call may push before try_push fails", &ClapScript::OutCapacity, true},
    {"process", "<float|double|in-place> <frames>  one block with the queued events (audio thread)", &ClapScript::Process, true},
    {"flush", "  params.flush with the queued events (audio thread while active)", &ClapScript::Flush, true},
    {"idle", "  the main thread's turn: on_main_thread, a requested flush, timers and descriptors (left to an open editor's window), requests", &ClapScript::Idle, true},
    {"registered", "  the timers and descriptors the plugin has registered", &ClapScript::Registered, true},
    {"save", "<path>  state.save into a file", &ClapScript::Save, true},
    {"load", "<path> [bytes]  state.load from a file, or from its first bytes", &ClapScript::Load, true},
    {"load-bytes", "<byte>...  state.load from hex bytes", &ClapScript::LoadBytes, true},
    {"rule-breaks", "  how many host calls broke their thread rule so far", &ClapScript::RuleBreaks, false},
    {"gui-open", "[scale]  the editor embedded in a window of the host's (is_api_supported, create, set_scale, get_size, set_parent, show)", &ClapScript::GuiOpen, true},
    {"gui-pump", "<ms>  serve the window, the timers, the descriptors and the plugin's requests for a while", &ClapScript::GuiPump, true},
    {"gui-input", "<step>...  real input to the editor (steps: see InputStep.h), served until it ends", &ClapScript::GuiInput, true},
    {"gui-size", "  the editor's size and the window's", &ClapScript::GuiSize, true},
    {"gui-close", "  hide and destroy the editor, then close the window", &ClapScript::GuiClose, true},
};

ClapScript::ClapScript(ModuleLoader& module, const std::string& modulePath, ClapHostServices& host)
    : module_(module), modulePath_(modulePath), host_(host) {}

std::string ClapScript::Usage() {
    std::string usage;
    for (const Command& command : kCommands) usage += std::string("  ") + command.name + " " + command.arguments + "\n";
    return usage;
}

// Splits the line on whitespace. Blank lines and lines whose first word starts with '#' are
// skipped silently and count as passed. Any other line is echoed as "> line" before its handler
// runs. stdout is flushed after each line, so the output stays in step with anything the plugin
// prints itself.
bool ClapScript::RunLine(const std::string& line) {
    std::istringstream stream(line);
    Arguments words;
    for (std::string word; stream >> word;) words.push_back(word);
    // words[0] cannot be empty, because >> only yields words of at least one character.
    if (words.empty() || words[0][0] == '#') return true;

    std::printf("> %s\n", line.c_str());
    bool succeeded = false;
    bool known = false;
    for (const Command& command : kCommands) {
        if (words[0] != command.name) continue;
        known = true;
        // The needsPlugin check comes first, so no handler that requires a plugin ever runs with
        // plugin_ null.
        succeeded = command.needsPlugin && plugin_ == nullptr ? Fail(words[0] + " needs an open plugin")
                                                              : (this->*command.handler)(words);
        break;
    }
    if (!known) succeeded = Fail("unknown command " + words[0]);
    std::fflush(stdout);
    return succeeded;
}

void ClapScript::Finish() {
    if (plugin_ != nullptr) RunLine("close");
}

// Dereferences plugin_ directly, so it may only be called while a plugin is open.
const void* ClapScript::Extension(const char* id) const {
    return plugin_->getExtension != nullptr ? plugin_->getExtension(plugin_, id) : nullptr;
}

// Withheld ids affect only plugins opened after this command, not one already open.
bool ClapScript::Withhold(const Arguments& args) {
    if (args.size() < 2) return Fail("usage: withhold <extension-id>...");
    std::printf("withhold:");
    for (std::size_t i = 1; i < args.size(); ++i) {
        host_.Withhold(args[i]);
        std::printf(" %s", args[i].c_str());
    }
    std::printf("\n");
    return true;
}

// Each failure after the entry's init calls deinit, so init and deinit always come in pairs. The
// entry's version is checked before any of its functions is called. Without an id, the first
// listed descriptor with an id is created. With an id, the first descriptor whose id matches is
// created.
bool ClapScript::Open(const Arguments& args) {
    if (plugin_ != nullptr) return Fail("a plugin is already open");
    if (args.size() > 2) return Fail("usage: open [plugin-id]");
    entry_ = static_cast<const clap::PluginEntry*>(module_.FindData("clap_entry"));
    if (entry_ == nullptr) return Fail("the module does not export clap_entry");
    const clap::Version version = entry_->clapVersion;
    std::printf("entry: clap %u.%u.%u\n", version.major, version.minor, version.revision);
    if (!clap::IsCompatible(version)) return Fail("incompatible CLAP version");
    if (entry_->init == nullptr || entry_->deinit == nullptr || entry_->getFactory == nullptr) {
        return Fail("the entry lacks a function");
    }
    if (!entry_->init(modulePath_.c_str())) return Fail("the entry's init failed");
    const auto* factory = static_cast<const clap::PluginFactory*>(entry_->getFactory(clap::kPluginFactoryId));
    // Probes an unknown factory id purely to print whether the entry refuses it.
    std::printf("unknown factory: %s\n", entry_->getFactory("clap.no-such-factory") == nullptr ? "null" : "answered");
    if (factory == nullptr || factory->getPluginCount == nullptr || factory->getPluginDescriptor == nullptr ||
        factory->createPlugin == nullptr) {
        entry_->deinit();
        return Fail("no plugin factory, or one that lacks a function");
    }
    const std::uint32_t count = factory->getPluginCount(factory);
    std::printf("plugins: %u\n", count);
    const clap::PluginDescriptor* chosen = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap::PluginDescriptor* descriptor = factory->getPluginDescriptor(factory, i);
        if (descriptor == nullptr || descriptor->id == nullptr) continue;
        std::printf("plugin %u: %s\n", i, descriptor->id);
        // chosen is set only once, so when ids repeat, the first match wins.
        if (chosen == nullptr && (args.size() < 2 || args[1] == descriptor->id)) chosen = descriptor;
    }
    // Creates a plugin with an id no factory lists, only to print whether the factory refuses it.
    std::printf("unknown plugin id: %s\n",
                factory->createPlugin(factory, host_.Record(), "no.such.plugin") == nullptr ? "null" : "created");
    if (chosen == nullptr) {
        entry_->deinit();
        return Fail("no plugin to create");
    }
    // Forget runs here before creation and again in Destroy, bracketing the session of one plugin.
    host_.Forget();
    // The creating flag covers only the createPlugin call itself, not init.
    host_.SetCreating(true);
    plugin_ = factory->createPlugin(factory, host_.Record(), chosen->id);
    host_.SetCreating(false);
    if (plugin_ == nullptr) {
        entry_->deinit();
        return Fail("create_plugin failed");
    }
    // When init fails, Destroy still destroys the created plugin and deinitializes the entry.
    const bool initialized = plugin_->init(plugin_);
    std::printf("open: %s, init %s\n", chosen->id, initialized ? "true" : "false");
    if (!initialized) {
        Destroy();
        return Fail("the plugin's init failed");
    }
    return true;
}

// Destroys the plugin before the entry's deinit, resets every flag and the queue, and returns
// false when the output log finds a gesture the plugin left open.
bool ClapScript::Destroy() {
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
    active_ = processing_ = false;
    queue_.Clear();
    entry_->deinit();
    host_.Forget();
    return output_.EndSession();
}

// The teardown steps go through RunLine, so each one is echoed and printed as if the script had
// written it. Their own results do not change Close's return value.
bool ClapScript::Close(const Arguments&) {
    if (window_) RunLine("gui-close");
    if (processing_) RunLine("stop-processing");
    if (active_) RunLine("deactivate");
    const bool closed = Destroy();
    std::printf("close: done\n");
    return closed;
}

bool ClapScript::Report(const Arguments&) {
    if (plugin_->desc == nullptr) return Fail("the plugin has no descriptor");
    PrintClapDescriptor(*plugin_->desc);
    PrintClapExtensionsAndPorts(*plugin_);
    return true;
}

bool ClapScript::Params(const Arguments&) { return PrintClapParams(*plugin_); }

// Whatever valueToText answers is only printed. This command fails solely on bad usage or a
// missing params extension.
bool ClapScript::ValueText(const Arguments& args) {
    clap::Id id = 0;
    double value = 0.0;
    if (args.size() != 3 || !ParseId(args[1], id) || !ParseNumber(args[2], value)) {
        return Fail("usage: value-text <id> <value>");
    }
    const auto* params = static_cast<const clap::PluginParams*>(Extension(clap::kExtParams));
    if (params == nullptr) return Fail("the plugin has no params extension");
    char text[256] = {};
    const bool answered = params->valueToText(plugin_, id, value, text, sizeof text);
    text[sizeof text - 1] = '\0';
    std::printf("value-text %u %g: %s \"%s\"\n", id, value, answered ? "true" : "false", text);
    return true;
}

// Joins the remaining words with single spaces, so "text-value 3 a  b" passes "a b".
bool ClapScript::TextValue(const Arguments& args) {
    clap::Id id = 0;
    if (args.size() < 3 || !ParseId(args[1], id)) return Fail("usage: text-value <id> <text>");
    std::string text = args[2];
    for (std::size_t i = 3; i < args.size(); ++i) text += " " + args[i];
    const auto* params = static_cast<const clap::PluginParams*>(Extension(clap::kExtParams));
    if (params == nullptr) return Fail("the plugin has no params extension");
    double value = 0.0;
    const bool answered = params->textToValue(plugin_, id, text.c_str(), &value);
    std::printf("text-value %u \"%s\": %s %g\n", id, text.c_str(), answered ? "true" : "false", value);
    return true;
}

// min-frames must be 1 to kMostFrames, and max-frames must be at least min-frames. For example,
// "activate 48000 32 512" leaves maxFrames_ at 512 when the plugin agrees.
bool ClapScript::Activate(const Arguments& args) {
    double rate = 0.0;
    long long least = 0, most = 0;
    if (args.size() != 4 || !ParseNumber(args[1], rate) || !ParseInteger(args[2], 1, kMostFrames, least) ||
        !ParseInteger(args[3], least, kMostFrames, most)) {
        return Fail("usage: activate <rate> <min-frames> <max-frames>");
    }
    const bool activated = plugin_->activate(plugin_, rate, std::uint32_t(least), std::uint32_t(most));
    // A refused activate never clears active_, so a plugin that is already active stays marked
    // active.
    active_ = active_ || activated;
    if (activated) maxFrames_ = std::uint32_t(most);
    // The steady time restarts at zero on every activate call, even one the plugin refuses.
    steadyTime_ = 0;
    std::printf("activate %g %lld %lld: %s\n", rate, least, most, activated ? "true" : "false");
    return true;
}

bool ClapScript::Deactivate(const Arguments&) {
    plugin_->deactivate(plugin_);
    // Deactivating also ends processing, so both flags drop together.
    active_ = processing_ = false;
    std::printf("deactivate: done\n");
    return true;
}

bool ClapScript::StartProcessing(const Arguments&) {
    const ClapHostServices::AudioScope audio;
    const bool started = plugin_->startProcessing(plugin_);
    processing_ = processing_ || started;
    std::printf("start-processing: %s\n", started ? "true" : "false");
    return true;
}

// The scope closes before the flag and the print, so only the plugin call is marked as
// audio-thread.
bool ClapScript::StopProcessing(const Arguments&) {
    {
        const ClapHostServices::AudioScope audio;
        plugin_->stopProcessing(plugin_);
    }
    processing_ = false;
    std::printf("stop-processing: done\n");
    return true;
}

bool ClapScript::ParamValue(const Arguments& args) {
    std::uint32_t time = 0;
    clap::Id id = 0;
    double value = 0.0;
    if (args.size() != 4 || !ParseTime(args[1], time) || !ParseId(args[2], id) || !ParseNumber(args[3], value)) {
        return Fail("usage: param-value <time> <id> <value>");
    }
    // Queued events wait for the next process or flush, which clears the queue whatever the
    // outcome.
    queue_.AddParamValue(time, id, value);
    std::printf("queued: %zu events\n", queue_.Count());
    return true;
}

bool ClapScript::Gesture(const Arguments& args) {
    std::uint32_t time = 0;
    clap::Id id = 0;
    if (args.size() != 3 || !ParseTime(args[1], time) || !ParseId(args[2], id)) {
        return Fail("usage: " + args[0] + " <time> <id>");
    }
    queue_.AddGesture(args[0] == "gesture-begin", time, id);
    std::printf("queued: %zu events\n", queue_.Count());
    return true;
}

bool ClapScript::Midi(const Arguments& args) {
    std::uint32_t time = 0;
    std::vector<unsigned char> bytes;
    // Exactly five words are required, so a MIDI event has exactly three hex bytes.
    if (args.size() != 5 || !ParseTime(args[1], time) || !ParseBytes(args, 2, bytes)) {
        return Fail("usage: midi <time> <status> <data1> <data2> (bytes in hex)");
    }
    queue_.AddMidi(time, bytes);
    std::printf("queued: %zu events\n", queue_.Count());
    return true;
}

bool ClapScript::Sysex(const Arguments& args) {
    std::uint32_t time = 0;
    std::vector<unsigned char> bytes;
    if (args.size() < 3 || !ParseTime(args[1], time) || !ParseBytes(args, 2, bytes)) {
        return Fail("usage: sysex <time> <byte>... (bytes in hex)");
    }
    queue_.AddSysex(time, bytes);
    std::printf("queued: %zu events\n", queue_.Count());
    return true;
}

bool ClapScript::BlankEvent(const Arguments& args) {
    std::uint32_t time = 0;
    long long type = 0, size = 0;
    if (args.size() != 4 || !ParseTime(args[1], time) || !ParseInteger(args[2], 0, 65535, type) ||
        !ParseInteger(args[3], 0, 1 << 20, size) || !queue_.AddBlank(time, std::uint16_t(type), std::uint32_t(size))) {
        return Fail("usage: event <time> <type> <size> (size 16.." + std::to_string(sizeof(clap::ParamValueEvent)) + ")");
    }
    std::printf("queued: %zu events\n", queue_.Count());
    return true;
}

bool ClapScript::Note(const Arguments& args) {
    std::uint32_t time = 0;
    long long channel = 0, key = 0;
    double velocity = 0.0;
    // Channel and key accept -1. Velocity is parsed as a number but is not range-checked here.
    if (args.size() != 5 || !ParseTime(args[1], time) || !ParseInteger(args[2], -1, 15, channel) ||
        !ParseInteger(args[3], -1, 127, key) || !ParseNumber(args[4], velocity)) {
        return Fail("usage: " + args[0] + " <time> <channel> <key> <velocity>");
    }
    queue_.AddNote(args[0] == "note-on", time, int(channel), int(key), velocity);
    std::printf("queued: %zu events\n", queue_.Count());
    return true;
}

bool ClapScript::OutCapacity(const Arguments& args) {
    long long capacity = 0;
    // The capacity applies to every later process and flush until it is set again.
    if (args.size() != 2 || !ParseInteger(args[1], 0, 1 << 20, capacity)) return Fail("usage: out-capacity <events>");
    outCapacity_ = std::size_t(capacity);
    std::printf("out-capacity: %lld\n", capacity);
    return true;
}

// Requires started processing and no more frames than the last successful activate allowed. It
// passes only when the audio comes back bit-exact, the output events keep the log's rules and the
// status is not an error. For example, two 256-frame blocks get steady times 0 and then 256.
bool ClapScript::Process(const Arguments& args) {
    ClapAudioBlock::Mode mode{};
    long long frames = 0;
    if (args.size() != 3 || !ClapAudioBlock::ParseMode(args[1], mode) || !ParseInteger(args[2], 1, kMostFrames, frames)) {
        return Fail("usage: process <float|double|in-place> <frames>");
    }
    if (!processing_) return Fail("process needs an active plugin that started processing");
    if (std::uint32_t(frames) > maxFrames_) return Fail("more frames than the plugin was activated for");
    ClapAudioBlock block(mode, std::uint32_t(frames));
    // Resets the output log for this block before the plugin receives its list, so out-of-block
    // times are judged against `frames`.
    output_.Begin(std::uint32_t(frames), outCapacity_);
    clap::Process process{};
    block.Fill(process, queue_.List(), output_.List());
    process.steadyTime = steadyTime_;
    // The input count is read before the call, because the queue is cleared right after it.
    const std::size_t eventsIn = queue_.Count();
    std::int32_t status = 0;
    {
        const ClapHostServices::AudioScope audio;
        status = plugin_->process(plugin_, &process);
    }
    steadyTime_ += frames;
    queue_.Clear();
    const bool passed = block.PassedThrough();
    std::printf("process %s %lld: status %s, audio %s, %zu events in, %zu out\n", args[1].c_str(), frames,
                StatusName(status), passed ? "passed through bit-exactly" : "CHANGED", eventsIn, output_.Count());
    // Print runs unconditionally, so the broken rules are shown even when the audio check already
    // failed.
    const bool ordered = output_.Print();
    return passed && ordered && status != clap::kProcessError;
}

// Frames 0 tells the log to accept any event time. The flush runs inside an AudioScope when the
// plugin is active, since callers never flush while processing, and otherwise on the main thread.
// `why` prefixes the printed line.
bool ClapScript::RunFlush(const char* why) {
    const auto* params = static_cast<const clap::PluginParams*>(Extension(clap::kExtParams));
    if (params == nullptr) return Fail("the plugin has no params extension");
    output_.Begin(0, outCapacity_);
    const std::size_t eventsIn = queue_.Count();
    const clap::InputEvents* in = queue_.List();
    if (active_) {
        const ClapHostServices::AudioScope audio;
        params->flush(plugin_, in, output_.List());
    } else {
        params->flush(plugin_, in, output_.List());
    }
    queue_.Clear();
    std::printf("%sflush on the %s thread: %zu events in, %zu out\n", why, active_ ? "audio" : "main", eventsIn,
                output_.Count());
    return output_.Print();
}

bool ClapScript::Flush(const Arguments&) {
    // While processing, a host leaves flushing to the process call, so a direct flush is refused.
    if (processing_) return Fail("a host does not flush while it processes");
    return RunFlush("");
}

// Order: the main-thread callback, a requested flush, then timers and descriptors when no editor
// window is open, then the resize, dirty, restart and process requests, which are only printed
// unless a window can take the resize.
bool ClapScript::Idle(const Arguments&) {
    bool succeeded = true;
    if (host_.TakeCallbackRequest()) {
        std::printf("idle: on_main_thread\n");
        plugin_->onMainThread(plugin_);
    }
    if (host_.TakeFlushRequest()) {
        if (processing_) {
            // A flush requested while processing is not run here, and it does not fail the idle
            // step.
            std::printf("idle: flush requested while processing: the next process call takes it\n");
        } else {
            succeeded = RunFlush("idle: requested ") && succeeded;
        }
    }
    // An open editor's window serves the timers and descriptors as they come due.
    if (!window_) {
        // Without timer support the timers are still printed, but none is delivered.
        const auto* timers = static_cast<const clap::PluginTimerSupport*>(Extension(clap::kExtTimerSupport));
        // Without a window, every registered timer fires once per idle whatever its period.
        const std::vector<ClapHostServices::Timer> registered = host_.Timers();
        for (const ClapHostServices::Timer& timer : registered) {
            std::printf("idle: on_timer %u (every %u ms)\n", timer.id, timer.periodMs);
            if (timers != nullptr) timers->onTimer(plugin_, timer.id);
        }
        ServeFds(true);
    }
    std::uint32_t width = 0, height = 0;
    if (host_.TakeResizeRequest(width, height)) {
        std::printf("idle: the plugin asked for the size %ux%u\n", width, height);
        if (window_) window_->Resize(width, height);
    }
    if (host_.TakeDirtyMark()) std::printf("idle: the plugin marked its state dirty\n");
    if (host_.TakeRestartRequest()) std::printf("idle: the plugin asked for a restart\n");
    if (host_.TakeProcessRequest()) std::printf("idle: the plugin asked to be processed\n");
    std::printf("idle: done\n");
    return succeeded;
}

// Each entry starts with ", ", and the +2 drops the first one. For example, a 50 ms timer and a
// read descriptor print "timer every 50 ms, descriptor for read".
bool ClapScript::Registered(const Arguments&) {
    std::string registered;
    for (const ClapHostServices::Timer& timer : host_.Timers()) {
        registered += ", timer every " + std::to_string(timer.periodMs) + " ms";
    }
    for (const ClapHostServices::WatchedFd& entry : host_.WatchedFds()) {
        registered += ", descriptor for";
        if (entry.flags & clap::kFdRead) registered += " read";
        if (entry.flags & clap::kFdWrite) registered += " write";
        if (entry.flags & clap::kFdError) registered += " error";
    }
    std::printf("registered: %s\n", registered.empty() ? "nothing" : registered.c_str() + 2);
    return true;
}

// Polls each watched descriptor once with a zero timeout and passes any readiness to the plugin.
// On Windows it does nothing.
void ClapScript::ServeFds(bool report) {
#ifdef _WIN32
    (void)report;
#else
    const auto* fds = static_cast<const clap::PluginPosixFdSupport*>(Extension(clap::kExtPosixFdSupport));
    const std::vector<ClapHostServices::WatchedFd> watched = host_.WatchedFds();
    for (const ClapHostServices::WatchedFd& entry : watched) {
        // Only read and write are requested, but poll reports POLLERR and POLLHUP without being
        // asked, and those map to kFdError.
        pollfd polled{entry.fd, short((entry.flags & clap::kFdRead ? POLLIN : 0) | (entry.flags & clap::kFdWrite ? POLLOUT : 0)), 0};
        if (poll(&polled, 1, 0) <= 0) continue;
        std::uint32_t ready = 0;
        if (polled.revents & POLLIN) ready |= clap::kFdRead;
        if (polled.revents & POLLOUT) ready |= clap::kFdWrite;
        if (polled.revents & (POLLERR | POLLHUP)) ready |= clap::kFdError;
        // The printed word prefers read, then write, then error, even when several bits are ready
        // at once. The plugin receives all of them.
        if (report) std::printf("idle: on_fd %s\n", ready & clap::kFdRead ? "read" : ready & clap::kFdWrite ? "write" : "error");
        if (fds != nullptr) fds->onFd(plugin_, entry.fd, ready);
    }
#endif
}

// Called from the window's pump between its own events. Unlike Idle, it fires each timer by its
// period. timerDue_ matches Timers() by position, so a 100 ms timer fires at most once per 100 ms
// of pumping.
void ClapScript::ServeWhilePumping() {
    if (host_.TakeCallbackRequest()) plugin_->onMainThread(plugin_);
    if (host_.TakeFlushRequest() && !processing_) RunFlush("gui: requested ");
    const auto* timers = static_cast<const clap::PluginTimerSupport*>(Extension(clap::kExtTimerSupport));
    const std::vector<ClapHostServices::Timer> registered = host_.Timers();
    const auto now = std::chrono::steady_clock::now();
    // resize only appends `now` for newly registered timers, so they fire at once, while existing
    // timers keep their due times.
    timerDue_.resize(registered.size(), now);
    for (std::size_t i = 0; i < registered.size(); ++i) {
        if (now < timerDue_[i]) continue;
        timerDue_[i] = now + std::chrono::milliseconds(registered[i].periodMs);
        if (timers != nullptr) timers->onTimer(plugin_, registered[i].id);
    }
    ServeFds(false);
    std::uint32_t width = 0, height = 0;
    if (host_.TakeResizeRequest(width, height) && window_) {
        window_->Resize(width, height);
        std::printf("gui: the window took the size %ux%u the plugin asked for\n", width, height);
    }
    std::fflush(stdout);
}

// Goes through isApiSupported, create, setScale, getSize, opening the host's window, setParent and
// show. A failure after create destroys the plugin's editor. The setScale result is only printed.
// The window is kept even when set_parent or show fails, but the step then returns false.
bool ClapScript::GuiOpen(const Arguments& args) {
    double scale = 1.0;
    if (args.size() > 2 || (args.size() == 2 && !ParseNumber(args[1], scale))) return Fail("usage: gui-open [scale]");
    if (window_) return Fail("the editor is already open");
    const auto* gui = static_cast<const clap::PluginGui*>(Extension(clap::kExtGui));
    if (gui == nullptr) return Fail("the plugin has no gui extension");
    std::unique_ptr<ClapGuiWindow> window = MakeClapGuiWindow();
    if (!window) return Fail("this host has no editor window on this platform yet");
    const char* api = window->Api();
    if (!gui->isApiSupported(plugin_, api, false)) return Fail(std::string("the plugin does not embed in ") + api);
    if (!gui->create(plugin_, api, false)) return Fail("gui.create failed");
    const bool scaled = gui->setScale(plugin_, scale);
    std::uint32_t width = 0, height = 0;
    // A zero width or height counts as no size, since the window could not be opened at it.
    if (!gui->getSize(plugin_, &width, &height) || width == 0 || height == 0) {
        gui->destroy(plugin_);
        return Fail("gui.get_size gave no size");
    }
    // The window's Open fills `parent`, so it must run before setParent.
    clap::Window parent{};
    std::string error;
    if (!window->Open(width, height, parent, error)) {
        gui->destroy(plugin_);
        return Fail(error);
    }
    const bool parented = gui->setParent(plugin_, &parent);
    const bool shown = parented && gui->show(plugin_);
    window_ = std::move(window);
    // Timer due times restart, so every timer fires on the first pump.
    timerDue_.clear();
    std::printf("gui-open: %s, set_scale %g %s, size %ux%u, set_parent %s, show %s\n", api, scale,
                scaled ? "true" : "false", width, height, parented ? "true" : "false", shown ? "true" : "false");
    return parented && shown;
}

bool ClapScript::GuiPump(const Arguments& args) {
    long long milliseconds = 0;
    // Accepts pumps of 0 to 600000 ms.
    if (args.size() != 2 || !ParseInteger(args[1], 0, 600000, milliseconds)) return Fail("usage: gui-pump <ms>");
    if (!window_) return Fail("gui-pump needs an open editor");
    window_->Pump(int(milliseconds), [this] { ServeWhilePumping(); });
    std::printf("gui-pump: done\n");
    return true;
}

bool ClapScript::GuiInput(const Arguments& args) {
    if (!window_) return Fail("gui-input needs an open editor");
    std::string error;
    // The input steps are every word after the command name.
    if (!window_->StartInput(Arguments(args.begin() + 1, args.end()), error)) return Fail(error);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Pumps in 10 ms slices until the input ends or 60 s pass. The extra 200 ms afterwards lets
    // the editor and the plugin react to the last step before any input error is checked.
    while (window_->InputBusy() && std::chrono::steady_clock::now() < deadline) {
        window_->Pump(10, [this] { ServeWhilePumping(); });
    }
    if (window_->InputBusy()) return Fail("the input did not end within 60 s");
    window_->Pump(200, [this] { ServeWhilePumping(); });
    if (!window_->InputError().empty()) return Fail(window_->InputError());
    std::printf("gui-input: done\n");
    return true;
}

bool ClapScript::GuiSize(const Arguments&) {
    if (!window_) return Fail("gui-size needs an open editor");
    const auto* gui = static_cast<const clap::PluginGui*>(Extension(clap::kExtGui));
    std::uint32_t width = 0, height = 0, frameWidth = 0, frameHeight = 0;
    // When the plugin gives no size, "(no answer)" is printed and the editor's numbers stay zero.
    const bool sized = gui != nullptr && gui->getSize(plugin_, &width, &height);
    window_->Size(frameWidth, frameHeight);
    std::printf("gui-size: editor %s%ux%u, window %ux%u\n", sized ? "" : "(no answer) ", width, height, frameWidth,
                frameHeight);
    return true;
}

bool ClapScript::GuiClose(const Arguments&) {
    if (!window_) return Fail("gui-close needs an open editor");
    const auto* gui = static_cast<const clap::PluginGui*>(Extension(clap::kExtGui));
    if (gui != nullptr) {
        // Hides before destroying, and the host's window closes only after the plugin's editor is
        // gone.
        gui->hide(plugin_);
        gui->destroy(plugin_);
    }
    window_->Close();
    window_.reset();
    std::printf("gui-close: done\n");
    return true;
}

bool ClapScript::Save(const Arguments& args) {
    if (args.size() != 2) return Fail("usage: save <path>");
    const auto* state = static_cast<const clap::PluginState*>(Extension(clap::kExtState));
    if (state == nullptr) return Fail("the plugin has no state extension");
    // The stream moves at most kStreamStep bytes per call, to exercise a plugin's partial-write
    // handling.
    ClapOutputStream stream(kStreamStep);
    const bool saved = state->save(plugin_, stream.Stream());
    std::printf("save: %s, %zu bytes\n", saved ? "true" : "false", stream.Bytes().size());
    // A save the plugin refuses is printed and still passes, and no file is written.
    if (!saved) return true;
    std::ofstream file(args[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(stream.Bytes().data()), std::streamsize(stream.Bytes().size()));
    // Returns true when the write succeeded, and otherwise Fail's result.
    return file.good() || Fail("cannot write " + args[1]);
}

// What the plugin answers to load is only printed. The step passes whenever the state extension
// exists.
bool ClapScript::LoadState(std::vector<std::uint8_t> bytes) {
    const auto* state = static_cast<const clap::PluginState*>(Extension(clap::kExtState));
    if (state == nullptr) return Fail("the plugin has no state extension");
    const std::size_t size = bytes.size();
    ClapInputStream stream(std::move(bytes), kStreamStep);
    const bool loaded = state->load(plugin_, stream.Stream());
    std::printf("load: %s, %zu bytes offered\n", loaded ? "true" : "false", size);
    return true;
}

bool ClapScript::Load(const Arguments& args) {
    long long keep = -1;
    // keep stays -1 for the whole file. A count at or above the file size leaves it whole, so
    // "load s.bin 10" offers the first 10 bytes of a 40-byte file.
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !ParseInteger(args[2], 0, kMostFrames, keep))) {
        return Fail("usage: load <path> [bytes]");
    }
    std::ifstream file(args[1], std::ios::binary);
    if (!file) return Fail("cannot read " + args[1]);
    // The extra parentheses make this a vector built from two iterators rather than a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (keep >= 0 && std::size_t(keep) < bytes.size()) bytes.resize(std::size_t(keep));
    return LoadState(std::move(bytes));
}

bool ClapScript::LoadBytes(const Arguments& args) {
    std::vector<unsigned char> bytes;
    // The bytes start right after the command name, and any word that is not a hex byte fails the
    // whole line.
    if (!ParseBytes(args, 1, bytes)) return Fail("usage: load-bytes <byte>... (hex)");
    return LoadState(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool ClapScript::RuleBreaks(const Arguments&) {
    // Reports the running count kept by the host services, which works with or without an open
    // plugin.
    std::printf("rule-breaks: %d\n", host_.RuleBreaks());
    return true;
}
