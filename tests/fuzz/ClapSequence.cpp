/*
 * Drives one plugin instance through a sequence of host actions chosen by the input bytes,
 * checking each answer with Require. Run creates an instance, takes Steps until the input is used
 * up, and destroys it. Each Step picks one action by weight, and one of them replaces the instance
 * mid-run. active_ and processing_ hold the state the host believes the plugin is in, and many
 * actions follow those flags or break them on purpose. ranges_, read at creation, is the reference
 * for every parameter check. saved_ and savedValues_ carry the last whole save to later loads,
 * also across replaced instances. The background audio thread in audio_ is stopped before
 * lifecycle changes and excludes the calls here that would overlap it.
 */
#include "ClapSequence.h"

#include "ByteSource.h"
#include "ClapAudioThreadCaller.h"
#include "ClapEventListMaker.h"
#include "ClapProcessCall.h"
#include "ClapSequenceCounts.h"
#include "ClapStateStream.h"
#include "SequenceRequire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>

extern "C" const clap::PluginEntry clap_entry;

namespace {

// The only id the factory is expected to list and create.
constexpr const char* kPluginId = "com.brackenmoor.morvane-controller";
// Largest width and height the editor's answers may give.
constexpr std::uint32_t kLargestWindow = 32767;

// Ids past the announced ones, so that the valid ids and their edges are both taken.
constexpr clap::Id kIdRange = 32;

// Texts a host may hand to text_to_value: the plugin's own, numbers and near misses.
constexpr const char* kTexts[] = {"", "0", "1", "-1", "24", "127", "128", "79", "1.5", "1e309", "nan", "inf",
                                  " 12", "12 ", "0x10", "Off", "On", "Positive", "Triangle", "Legato", "Volume",
                                  "Instrument", "Center-2", "positive", "99999999999999999999"};

// The known ids are the very constants compared in Extensions; the rest are unknown, drafts or
// near misses that must get null.
constexpr const char* kExtensionIds[] = {
    clap::kExtParams, clap::kExtState, clap::kExtNotePorts, clap::kExtAudioPorts, clap::kExtGui,
    clap::kExtTimerSupport, clap::kExtPosixFdSupport, clap::kExtThreadCheck, clap::kExtLog, "clap.latency",
    "clap.render", "clap.state-context/2", "clap.params.draft", "", "clap.gui ", "CLAP.PARAMS"};

constexpr const char* kWindowApis[] = {"x11", "win32", "cocoa", "wayland", "", "X11"};

// Null one time in eight, else a listed name, including empty and wrong-case ones.
const char* PickApi(ByteSource& source) {
    if (source.OneIn(8)) return nullptr;
    return kWindowApis[source.Under(int(std::size(kWindowApis)))];
}

// One in eight the invalid id, one in eight any 32-bit word, otherwise 0..31, which covers
// announced ids and those just past them.
clap::Id PickId(ByteSource& source) {
    switch (source.Under(8)) {
    case 0: return clap::kInvalidId;
    case 1: return clap::Id(source.Word());
    default: return clap::Id(source.Under(int(kIdRange)));
    }
}

// A quarter of the time any bit pattern, including NaNs; half of the rest whole numbers from -4 to
// 135; otherwise a listed edge value.
double PickDouble(ByteSource& source) {
    constexpr double kChoices[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 16.0, 17.0, 127.0, 127.9, 128.0, 1e300,
                                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
    if (source.OneIn(4)) {
        const std::uint64_t bits = source.Wide();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (source.OneIn(2)) return double(source.Under(140)) - 4;
    return kChoices[source.Under(int(std::size(kChoices)))];
}

// A host's text of exactly its length: one of the plugin's, or any bytes.
const char* PickText(ByteSource& source, ExactBlocks& blocks) {
    // One in ten texts is null.
    if (source.OneIn(10)) return nullptr;
    // Three in four copy a listed text; the rest are up to 299 bytes of 1..255, so no terminator
    // comes early.
    const bool known = !source.OneIn(4);
    const char* text = kTexts[source.Under(int(std::size(kTexts)))];
    const std::size_t length = known ? std::strlen(text) : std::size_t(source.Under(300));
    auto* copy = reinterpret_cast<char*>(blocks.Make(length + 1));
    // Copied into a block of exactly length plus one bytes, ending in a terminator.
    for (std::size_t i = 0; i < length; ++i) copy[i] = known ? text[i] : char(1 + source.Under(255));
    copy[length] = '\0';
    return copy;
}

// A terminator within the first `capacity` bytes.
bool Terminated(const char* text, std::size_t capacity) { return std::memchr(text, '\0', capacity) != nullptr; }

}  // namespace

ClapSequence::ClapSequence(ClapSequenceCounts& counts, ClapAudioThreadCaller& audio)
    : counts_(counts), audio_(audio), host_(counts) {}

void ClapSequence::Run(const std::uint8_t* data, std::size_t size) {
    ByteSource source(data, size);
    // Each run starts with no saved state.
    saved_.clear();
    Create(source);
    while (!source.Empty()) Step(source);
    Destroy(source);
    blocks_.Clear();
}

// Ends the last instance and the entry. It may run with no run in between, so both guards are
// needed.
void ClapSequence::Finish() {
    ByteSource nothing(nullptr, 0);
    // An input of no bytes drives the destroy choices.
    if (plugin_ != nullptr) Destroy(nothing);
    if (entryReady_) clap_entry.deinit();
    entryReady_ = false;
}

void ClapSequence::Create(ByteSource& source) {
    // The entry is started once and stays started across runs until Finish.
    if (!entryReady_) {
        Require(clap::IsCompatible(clap_entry.clapVersion), "the entry's version is a released one");
        Require(clap_entry.init("/nowhere/MorvaneController.clap"), "the entry starts");
        entryReady_ = true;
        factory_ = static_cast<const clap::PluginFactory*>(clap_entry.getFactory(clap::kPluginFactoryId));
        Require(factory_ != nullptr, "the entry has the plugin factory");
    }
    host_.Become(source.Byte());
    host_.SetActive(false);
    // The creating flag brackets only the factory call.
    host_.SetCreating(true);
    plugin_ = factory_->createPlugin(factory_, host_.Record(), kPluginId);
    host_.SetCreating(false);
    Require(plugin_ != nullptr && plugin_->desc != nullptr && std::strcmp(plugin_->desc->id, kPluginId) == 0,
            "the factory makes the plugin it lists");
    ++counts_.instances;
    ++counts_.lifecycleCalls;
    active_ = processing_ = false;
    // Matches the block size activate is given below, and bounds every process call until a new
    // activate.
    maxFrames_ = 1024;
    // A host that skips init breaks the rules; the plugin must still not fall over.
    if (!source.OneIn(16)) {
        Require(plugin_->init(plugin_), "init succeeds");
        ++counts_.lifecycleCalls;
    }
    // Read even when init was skipped.
    ranges_.Read(plugin_);
    ++counts_.paramCalls;
    // Most hosts have it processing soon.
    if (source.OneIn(4)) return;
    // At 48000 Hz, for 1 to maxFrames_ frames.
    active_ = plugin_->activate(plugin_, 48000.0, 1, maxFrames_);
    // startProcessing is made as the audio thread for the scope's lifetime.
    const ClapSequenceHost::AudioScope audio;
    // Processing only counts once activation succeeded.
    processing_ = active_ && plugin_->startProcessing(plugin_);
    host_.SetActive(active_);
    // Both calls are counted even if activation fails.
    counts_.lifecycleCalls += 2;
}

// Hosts differ: some stop processing and deactivate first, some only deactivate, some
// forget the editor.
void ClapSequence::Destroy(ByteSource& source) {
    // No process call may run on the background thread while the instance is torn down.
    audio_.Stop();
    // Two hosts in three stop processing first.
    if (processing_ && !source.OneIn(3)) {
        const ClapSequenceHost::AudioScope audio;
        plugin_->stopProcessing(plugin_);
        ++counts_.lifecycleCalls;
    }
    // Half the time the editor is destroyed before the plugin.
    if (const auto* gui = Find<clap::PluginGui>(clap::kExtGui); gui != nullptr && source.OneIn(2)) {
        gui->destroy(plugin_);
        ++counts_.guiCalls;
    }
    // Seven in eight deactivate before destroying.
    if (active_ && !source.OneIn(8)) {
        plugin_->deactivate(plugin_);
        ++counts_.lifecycleCalls;
    }
    plugin_->destroy(plugin_);
    ++counts_.lifecycleCalls;
    plugin_ = nullptr;
    active_ = processing_ = false;
    host_.SetActive(false);
    // Pending requests are dropped so the next instance does not inherit them.
    host_.TakeCallbackRequest();
    host_.TakeFlushRequest();
}

void ClapSequence::Step(ByteSource& source) {
    // Weights out of 40: process 8, lifecycle 3, flush 2, parameters 5, text 2, save 2, load 3,
    // editor 4, main-thread turn 3, extensions 1, factory 1, audio thread 4, values 1, new
    // instance 1.
    const int step = source.Under(40);
    if (step < 8) ProcessOne(source);
    else if (step < 11) Lifecycle(source);
    else if (step < 13) Flush(source);
    else if (step < 18) Params(source);
    else if (step < 20) TextRoundTrip(source);
    else if (step < 22) Save(source);
    else if (step < 25) Load(source);
    else if (step < 29) Gui(source);
    else if (step < 32) MainThreadTurn(source);
    else if (step < 33) Extensions(source);
    else if (step < 34) Factory(source);
    else if (step < 38) ToggleAudioThread(source);
    else if (step < 39) Values();
    else {
        Destroy(source);
        Create(source);
    }
    // Blocks made during a step are cleared after it.
    blocks_.Clear();
}

// Reads every announced value in Infos order, so two results compare element by element.
std::vector<double> ClapSequence::Values() {
    std::vector<double> values;
    // Infos is only non-empty when Read found this extension.
    const auto* params = Find<clap::PluginParams>(clap::kExtParams);
    for (const clap::ParamInfo& info : ranges_.Infos()) {
        double value = std::numeric_limits<double>::quiet_NaN();
        // The NaN start makes a value that was never written fail the range check.
        Require(params->getValue(plugin_, info.id, &value), "an announced parameter has a value");
        Require(ranges_.Holds(info.id, value), "a parameter's value is a stepped value in its range");
        values.push_back(value);
        ++counts_.paramCalls;
    }
    return values;
}

// Lifecycle calls, the audio thread's ones as that thread, each now and then in the wrong
// state; the audio thread does not run meanwhile.
void ClapSequence::Lifecycle(ByteSource& source) {
    // Lifecycle calls never overlap the background audio thread.
    audio_.Stop();
    ++counts_.lifecycleCalls;
    switch (source.Under(5)) {
    case 0: {
        constexpr double kRates[] = {48000.0, 44100.0, 96000.0, 8000.0, 1.0, 0.0, -48000.0, 1e12,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
        const double rate = kRates[source.Under(int(std::size(kRates)))];
        // least is 1..4096; most equals it a third of the time, else least plus 0..4095.
        std::uint32_t least = std::uint32_t(1 + source.Under(4096));
        std::uint32_t most = source.OneIn(3) ? least : least + std::uint32_t(source.Under(4096));
        // One in 16 asks for 0 frames at least and any word at most.
        if (source.OneIn(16)) least = 0, most = source.Word();
        // Activating again while active happens only one time in eight.
        if (active_ && !source.OneIn(8)) return;
        const bool activated = plugin_->activate(plugin_, rate, least, most);
        if (activated) {
            active_ = true;
            // Process calls are capped at 1..8192 frames: most 20000 gives 8192, most 0 gives 1.
            maxFrames_ = std::max<std::uint32_t>(1, std::min<std::uint32_t>(most, 8192));
        }
        break;
    }
    case 1:
        if (!active_ && !source.OneIn(8)) return;
        plugin_->deactivate(plugin_);
        // Deactivating also ends processing in the host's view.
        active_ = processing_ = false;
        break;
    case 2: {
        if (processing_ && !source.OneIn(8)) return;
        const ClapSequenceHost::AudioScope audio;
        // Processing only counts while active, whatever startProcessing answers.
        processing_ = plugin_->startProcessing(plugin_) && active_;
        break;
    }
    case 3: {
        const ClapSequenceHost::AudioScope audio;
        plugin_->stopProcessing(plugin_);
        processing_ = false;
        break;
    }
    default: {
        const ClapSequenceHost::AudioScope audio;
        plugin_->reset(plugin_);
        break;
    }
    }
    // The host learns the outcome of every case.
    host_.SetActive(active_);
}

// As the audio thread; a plugin not processing is called only now and then, as a broken
// host would.
void ClapSequence::ProcessOne(ByteSource& source) {
    const bool proper = active_ && processing_;
    // Never beside the background thread; a plugin not processing is called only one time in four.
    if (audio_.Running() || (!proper && !source.OneIn(4))) return;
    // Seeded from the input, so the same bytes make the same call.
    std::mt19937_64 random(source.Wide());
    const ClapSequenceHost::AudioScope audio;
    ClapProcessCall(plugin_, ranges_, counts_).Run(random, maxFrames_, proper);
}

void ClapSequence::ToggleAudioThread(ByteSource& source) {
    if (audio_.Running()) {
        audio_.Stop();
    } else if (active_ && processing_) {
        // The thread starts only for an active, processing plugin.
        audio_.Start(plugin_, ranges_, maxFrames_, source.Wide());
    }
}

// Never while processing: on the audio thread while active, on the main thread otherwise.
void ClapSequence::Flush(ByteSource& source) {
    // Flush is not allowed beside processing, in this thread or the background one.
    if (processing_ || audio_.Running()) return;
    const auto* params = Find<clap::PluginParams>(clap::kExtParams);
    std::mt19937_64 random(source.Wide());
    std::vector<ClapThroughEvent> through;
    bool sorted = true;
    int count = 0;
    const clap::InputEvents* in =
        source.OneIn(8) ? nullptr : ClapEventListMaker(blocks_).Make(random, 1 + source.Under(256), through, sorted, count);
    // One time in eight no output list, and one in eight of the rest has room for a single event.
    const clap::OutputEvents* out = source.OneIn(8) ? nullptr : flushOutput_.Begin(source.OneIn(8) ? 1 : 4096);
    // An active plugin is flushed as the audio thread, an inactive one as the main thread.
    if (active_) {
        const ClapSequenceHost::AudioScope audio;
        params->flush(plugin_, in, out);
    } else {
        params->flush(plugin_, in, out);
    }
    ++counts_.flushCalls;
    counts_.eventsIn += count;
    // An empty expectation forbids any sysex out and lets out only the plugin's own control
    // changes; frames 0 skips the block bound.
    const std::vector<ClapThroughEvent> nothingPasses;
    if (out != nullptr) flushOutput_.Check(0, ranges_, &nothingPasses);
    // The input is read again after the call, so the same list is checked.
    if (in != nullptr) CheckFlushedValues(*in);
}

// Each parameter a flush brought holds the stepped value of its last event there.
void ClapSequence::CheckFlushedValues(const clap::InputEvents& in) {
    const auto* params = Find<clap::PluginParams>(clap::kExtParams);
    std::vector<std::pair<clap::Id, double>> last;
    for (std::uint32_t i = 0; i < in.size(&in); ++i) {
        const clap::EventHeader* header = in.get(&in, i);
        // Skips missing events, foreign spaces, other types, and events too short to hold a value.
        if (header == nullptr || header->spaceId != clap::kCoreEventSpaceId || header->type != clap::kEventParamValue ||
            header->size < sizeof(clap::ParamValueEvent)) {
            continue;
        }
        clap::ParamValueEvent event;
        std::memcpy(&event, header, sizeof event);
        // Unknown ids and NaN values set no expectation.
        if (!ranges_.IsAnnounced(event.paramId) || std::isnan(event.value)) continue;
        // Only the last value per id counts; the earlier entry is removed before the new one is
        // added.
        std::erase_if(last, [&](const auto& entry) { return entry.first == event.paramId; });
        last.emplace_back(event.paramId, event.value);
    }
    for (const auto& [id, value] : last) {
        const clap::ParamInfo& info = *std::find_if(ranges_.Infos().begin(), ranges_.Infos().end(),
                                                    [id = id](const clap::ParamInfo& entry) { return entry.id == id; });
        double held = std::numeric_limits<double>::quiet_NaN();
        // Expected is the value truncated and clamped: 130.7 in 0..127 gives 127, -3.9 gives -3
        // then 0, and infinity gives the maximum.
        Require(params->getValue(plugin_, id, &held) &&
                    held == std::clamp(std::trunc(value), info.minValue, info.maxValue),
                "a value flushed in is the parameter's stepped value");
    }
}

void ClapSequence::Params(ByteSource& source) {
    const auto* params = Find<clap::PluginParams>(clap::kExtParams);
    ++counts_.paramCalls;
    switch (source.Under(5)) {
    case 0: {
        // One in four asks for any index, else 0..31; one in eight gives no info to fill.
        const std::uint32_t index = source.OneIn(4) ? source.Word() : std::uint32_t(source.Under(int(kIdRange)));
        auto* info = source.OneIn(8) ? nullptr : blocks_.MakeOf<clap::ParamInfo>(sizeof(clap::ParamInfo));
        const bool answered = params->getInfo(plugin_, index, info);
        // An answer needs an index inside the list and must match the stored info byte for byte.
        Require(!answered || (info != nullptr && index < ranges_.Infos().size() &&
                              std::memcmp(info, &ranges_.Infos()[index], sizeof *info) == 0),
                "a parameter's info stays as it was");
        break;
    }
    case 1: {
        const clap::Id id = PickId(source);
        double* value = source.OneIn(8) ? nullptr : blocks_.MakeOf<double>(sizeof(double));
        const bool answered = params->getValue(plugin_, id, value);
        // get_value must answer exactly when the id is announced and there is a place for the
        // value.
        Require(answered == (value != nullptr && ranges_.IsAnnounced(id)), "get_value answers announced ids only");
        Require(!answered || ranges_.Holds(id, *value), "a parameter's value is a stepped value in its range");
        break;
    }
    case 2: {
        const clap::Id id = PickId(source);
        const double value = PickDouble(source);
        // A quarter of the buffers hold only 0 to 7 bytes.
        const std::uint32_t capacity = source.OneIn(4) ? std::uint32_t(source.Under(8)) : 256;
        char* text = source.OneIn(10) ? nullptr : reinterpret_cast<char*>(blocks_.Make(capacity));
        const bool answered = params->valueToText(plugin_, id, value, text, capacity);
        // An answer needs a buffer holding its terminator within capacity.
        Require(!answered || (text != nullptr && capacity > 0 && Terminated(text, capacity)),
                "a value's text fits its buffer with its end");
        break;
    }
    case 3: {
        const clap::Id id = PickId(source);
        const char* text = PickText(source, blocks_);
        double* value = source.OneIn(8) ? nullptr : blocks_.MakeOf<double>(sizeof(double));
        const bool answered = params->textToValue(plugin_, id, text, value);
        // A text read as a value must give a value the parameter holds.
        Require(!answered || ranges_.Holds(id, *value), "a text reads as a value in range");
        break;
    }
    default:
        // The count must equal the one read at creation.
        Require(params->count(plugin_) == ranges_.Infos().size(), "the parameter count stays");
        break;
    }
}

// Every value of every parameter reads back from its own text.
void ClapSequence::TextRoundTrip(ByteSource& source) {
    // No announced parameter, nothing to try.
    if (ranges_.Infos().empty()) return;
    const auto* params = Find<clap::PluginParams>(clap::kExtParams);
    const clap::ParamInfo& info = ranges_.Infos()[std::size_t(source.Under(int(ranges_.Infos().size())))];
    // A whole step from the minimum: range 0..127 gives 0 to 127.
    const double value = info.minValue + double(source.Under(int(info.maxValue - info.minValue) + 1));
    char text[256];
    Require(params->valueToText(plugin_, info.id, value, text, sizeof text), "every value in range has a text");
    double back = std::numeric_limits<double>::quiet_NaN();
    // Reading back must give exactly the value written.
    Require(params->textToValue(plugin_, info.id, text, &back) && back == value, "a value's text reads back as it");
    counts_.paramCalls += 2;
}

void ClapSequence::Save(ByteSource& source) {
    const auto* state = Find<clap::PluginState>(clap::kExtState);
    // With the background thread running, values may change meanwhile and are not read.
    const bool quiet = !audio_.Running();
    const std::vector<double> before = quiet ? Values() : std::vector<double>{};
    // A quarter of the streams cause one of three kinds of trouble.
    const auto trouble = source.OneIn(4) ? ClapStateStream::Trouble(1 + source.Under(3)) : ClapStateStream::Trouble::kNone;
    // Half the streams take 1 to 16 bytes per call.
    ClapStateStream stream({}, source.OneIn(2) ? 1 + std::size_t(source.Under(16)) : 4096, trouble,
                           std::size_t(source.Under(300)));
    const bool saved = state->save(plugin_, stream.Out());
    ++counts_.stateCalls;
    // Saving may fail only through trouble of the stream's own.
    Require(saved || stream.Troubled(), "the state is saved into a sound stream");
    // Only a whole save with known values becomes the reference for later loads.
    if (saved && !stream.Troubled() && quiet) {
        saved_ = stream.Bytes();
        savedValues_ = before;
    }
}

// A state saved before (here or in an earlier instance), changed or cut short now and then,
// or the input's own bytes, behind the state's mark or not.
void ClapSequence::Load(ByteSource& source) {
    const auto* state = Find<clap::PluginState>(clap::kExtState);
    std::vector<std::uint8_t> bytes;
    const int how = source.Under(4);
    // Only an unchanged earlier save must load and restore its values.
    const bool whole = how == 0 && !saved_.empty();
    if (how <= 1 && !saved_.empty()) {
        bytes = saved_;
        // Half the changed saves are cut to 0..size bytes.
        if (how == 1 && source.OneIn(2)) bytes.resize(std::size_t(source.Under(int(bytes.size()) + 1)));
        // XOR with 1..255 always changes the chosen byte.
        if (how == 1 && !bytes.empty()) bytes[std::size_t(source.Under(int(bytes.size())))] ^= std::uint8_t(1 + source.Byte() % 255);
    } else {
        // Fixed leading bytes come before the input's bytes here; the last case has input bytes
        // only.
        if (how == 2) bytes = {'M', 'V', 'C', 'S', 1, 0, 0, 0};
        // Stops early when the input runs out.
        for (int length = source.Under(300); length > 0 && !source.Empty(); --length) bytes.push_back(source.Byte());
    }
    const auto trouble = source.OneIn(6) ? ClapStateStream::Trouble(1 + source.Under(3)) : ClapStateStream::Trouble::kNone;
    ClapStateStream stream(std::move(bytes), source.OneIn(2) ? 1 + std::size_t(source.Under(16)) : 4096, trouble,
                           std::size_t(source.Under(300)));
    const bool quiet = !audio_.Running();
    // Values before loading, for comparing what a refused load leaves.
    const std::vector<double> before = quiet ? Values() : std::vector<double>{};
    const bool loaded = state->load(plugin_, stream.In());
    ++counts_.stateCalls;
    ++(loaded ? counts_.statesTaken : counts_.statesRefused);
    // Beside the background thread values may change, so nothing is compared.
    if (!quiet) return;
    const std::vector<double> after = Values();
    // A refused load must change no value.
    if (!loaded) Require(after == before, "a refused state leaves every value as it was");
    // A whole save read by an untroubled stream must load and bring back the values saved with it.
    if (whole && !stream.Troubled()) {
        Require(loaded, "a state saved whole loads");
        Require(after == savedValues_, "a loaded state brings back every value it was saved with");
    }
}

// The editor's calls that need no window: a window is refused, as are the calls that
// would need one.
void ClapSequence::Gui(ByteSource& source) {
    const auto* gui = Find<clap::PluginGui>(clap::kExtGui);
    ++counts_.guiCalls;
    switch (source.Under(12)) {
    case 0: gui->isApiSupported(plugin_, PickApi(source), source.OneIn(2)); break;
    case 1: {
        const char* api = nullptr;
        bool floating = true;
        const bool null = source.OneIn(4);
        // With null out-pointers api stays null, so a true answer then fails the check.
        if (gui->getPreferredApi(plugin_, null ? nullptr : &api, null ? nullptr : &floating)) {
            Require(api != nullptr && gui->isApiSupported(plugin_, api, floating), "the preferred api is supported");
        }
        break;
    }
    case 2: gui->create(plugin_, PickApi(source), source.OneIn(4)); break;
    case 3: gui->destroy(plugin_); break;
    case 4: gui->setScale(plugin_, PickDouble(source)); break;
    case 5: {
        const bool null = source.OneIn(8);
        std::uint32_t width = 0, height = 0;
        // With null out-pointers the sizes stay 0, so a true answer fails.
        if (gui->getSize(plugin_, null ? nullptr : &width, null ? nullptr : &height)) {
            Require(width > 0 && height > 0 && width <= kLargestWindow && height <= kLargestWindow,
                    "the editor's size is one a window can have");
        }
        break;
    }
    case 6: {
        // Asked sizes stay below 5000.
        std::uint32_t width = source.Word() % 5000, height = source.Word() % 5000;
        if (gui->adjustSize(plugin_, &width, &height)) {
            Require(width > 0 && height > 0 && width <= kLargestWindow && height <= kLargestWindow,
                    "an adjusted size is one a window can have");
        }
        break;
    }
    case 7: gui->setSize(plugin_, source.Word(), source.Word()); break;
    case 8: {
        // No window the plugin could open in: none, of no api, or of another api.
        clap::Window window{};
        // A null api, or one of two listed apis with any pointer; a null window comes in case 882.
        window.api = source.OneIn(2) ? nullptr : (source.OneIn(2) ? "win32" : "cocoa");
        window.ptr = reinterpret_cast<void*>(std::uintptr_t(source.Word()));
        Require(!gui->setParent(plugin_, source.OneIn(3) ? nullptr : &window), "no editor opens without a window");
        break;
    }
    case 9: {
        auto* hints = source.OneIn(4) ? nullptr : blocks_.MakeOf<clap::GuiResizeHints>(sizeof(clap::GuiResizeHints));
        gui->getResizeHints(plugin_, hints);
        gui->canResize(plugin_);
        break;
    }
    case 10:
        gui->suggestTitle(plugin_, PickText(source, blocks_));
        gui->setTransient(plugin_, nullptr);
        break;
    default:
        // Show and hide must both be refused.
        Require(!(source.OneIn(2) ? gui->show(plugin_) : gui->hide(plugin_)), "no editor shows without a window");
        break;
    }
}

// What a host's main loop does: the callback the plugin asked for (and now and then one it
// did not), and the flush it asked for while the host does not process.
void ClapSequence::MainThreadTurn(ByteSource& source) {
    // Taking a request clears it; one turn in four calls without one.
    if (host_.TakeCallbackRequest() || source.OneIn(4)) {
        plugin_->onMainThread(plugin_);
        ++counts_.otherCalls;
    }
    // Flush returns at once while processing, so a requested flush can wait for a later turn.
    if (host_.TakeFlushRequest()) Flush(source);
}

void ClapSequence::Extensions(ByteSource& source) {
    ++counts_.otherCalls;
    if (source.OneIn(4)) {
        plugin_->getExtension(plugin_, PickText(source, blocks_));  // any text, or none
        return;
    }
    const char* id = kExtensionIds[source.Under(int(std::size(kExtensionIds)))];
    const void* extension = plugin_->getExtension(plugin_, id);
    // Pointers, not texts, are compared: the known entries of kExtensionIds are these same
    // constants.
    const bool known = id == clap::kExtParams || id == clap::kExtState || id == clap::kExtNotePorts ||
                       id == clap::kExtAudioPorts || id == clap::kExtGui || id == clap::kExtTimerSupport ||
                       id == clap::kExtPosixFdSupport;
    Require(known == (extension != nullptr), "get_extension answers the plugin's extensions only");
    const bool isInput = source.OneIn(2);
    // One in four asks for any index, else 0..2.
    const std::uint32_t index = source.OneIn(4) ? source.Word() : std::uint32_t(source.Under(3));
    if (id == clap::kExtAudioPorts) {
        const auto* ports = static_cast<const clap::PluginAudioPorts*>(extension);
        auto* info = source.OneIn(8) ? nullptr : blocks_.MakeOf<clap::AudioPortInfo>(sizeof(clap::AudioPortInfo));
        const bool answered = ports->get(plugin_, index, isInput, info);
        // An answer needs a place for the info and an index below the count for that direction.
        Require(answered == (info != nullptr && index < ports->count(plugin_, isInput)), "audio ports are as counted");
        // Each port the plugin reports must be stereo with a terminated name.
        Require(!answered || (info->channelCount == 2 && Terminated(info->name, sizeof info->name)),
                "an audio port is stereo and named");
    } else if (id == clap::kExtNotePorts) {
        const auto* ports = static_cast<const clap::PluginNotePorts*>(extension);
        auto* info = source.OneIn(8) ? nullptr : blocks_.MakeOf<clap::NotePortInfo>(sizeof(clap::NotePortInfo));
        const bool answered = ports->get(plugin_, index, isInput, info);
        Require(answered == (info != nullptr && index < ports->count(plugin_, isInput)), "note ports are as counted");
        // Each note port must take MIDI and have a terminated name.
        Require(!answered || ((info->supportedDialects & clap::kNoteDialectMidi) != 0 &&
                              Terminated(info->name, sizeof info->name)),
                "a note port takes MIDI and is named");
    } else if (id == clap::kExtTimerSupport) {
        // A timer or descriptor the plugin did not register, or one of an editor that is gone.
        static_cast<const clap::PluginTimerSupport*>(extension)->onTimer(plugin_, source.Word());
    } else if (id == clap::kExtPosixFdSupport) {
        // Any descriptor number and any flags.
        static_cast<const clap::PluginPosixFdSupport*>(extension)->onFd(plugin_, int(source.Word()), source.Word());
    }
}

// The entry and its factory asked what hosts ask, and what broken hosts ask.
void ClapSequence::Factory(ByteSource& source) {
    ++counts_.lifecycleCalls;
    switch (source.Under(5)) {
    case 0:
        // Starting again with an empty path must succeed and give the same factory.
        Require(clap_entry.init("") && clap_entry.getFactory(clap::kPluginFactoryId) == factory_,
                "the entry starts again and again");
        clap_entry.deinit();
        break;
    case 1:
        clap_entry.getFactory(PickText(source, blocks_));  // any text, or none
        // A draft factory id must get null.
        Require(clap_entry.getFactory("clap.plugin-factory.draft") == nullptr, "an unknown factory is null");
        break;
    case 2: {
        const std::uint32_t index = source.OneIn(2) ? source.Word() : std::uint32_t(source.Under(3));
        const clap::PluginDescriptor* descriptor = factory_->getPluginDescriptor(factory_, index);
        // A descriptor must exist exactly for indexes below the count.
        Require((descriptor != nullptr) == (index < factory_->getPluginCount(factory_)), "descriptors are as counted");
        Require(descriptor == nullptr || (descriptor->id != nullptr && descriptor->features != nullptr),
                "a descriptor has its id and features");
        break;
    }
    case 3: {
        // A plugin made with a host that is not there, of an old version, or for an id not listed.
        clap::Host old = *host_.Record();
        // A version older than any released one.
        old.clapVersion = {0, 9, 0};
        const int which = source.Under(4);
        // which 0: no host; 1: the old host; 2: the current host with a null id; 3: the current
        // host with any text.
        const clap::Host* host = which == 0 ? nullptr : which == 1 ? &old : host_.Record();
        const char* id = which < 2 ? kPluginId : which == 2 ? nullptr : PickText(source, blocks_);
        if (id != nullptr && std::strcmp(id, kPluginId) == 0) id = "com.brackenmoor.morvane";
        Require(factory_->createPlugin(factory_, host, id) == nullptr, "the factory makes no plugin it cannot");
        break;
    }
    default: {
        // Made and destroyed at once, without init, as a host that gives up does.
        host_.SetCreating(true);
        // A second instance is made while the first one lives.
        const clap::Plugin* other = factory_->createPlugin(factory_, host_.Record(), kPluginId);
        host_.SetCreating(false);
        Require(other != nullptr, "the factory makes a second instance");
        other->destroy(other);
        break;
    }
    }
}
