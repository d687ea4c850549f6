/*
 * Shared part of the format adapters. It parses the channel layout from the configured text, sizes
 * scratch buffers by the block size, and splits host buffers into pieces that run through
 * ProcessBlock. Host and editor threads call the controller core under the instance lock; the
 * audio-thread paths only try that lock. Program files are encoded or decoded under the lock, and
 * the file work itself happens outside it.
 */
#include "vst2/IEffectBase.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>

IEffectBase::IEffectBase(const EffectConfig& config)
    : uniqueId_(config.uniqueId),
      version_(config.version),
      isInstrument_(config.isInstrument),
      doesMidi_(config.doesMidi),
      stateAsChunks_(config.stateAsChunks) {
    CopyText(effectName_, sizeof effectName_, config.effectName);
    CopyText(shortEffectName_, sizeof shortEffectName_, config.shortEffectName);
    CopyText(productText_, sizeof productText_, config.productText);
    CopyText(vendorText_, sizeof vendorText_, config.vendorText);
    // The pairs must be parsed before CreateChannels runs, because it sizes the channels from
    // them. No scratch buffers exist until SetBlockSize runs, so until then pieceFrames_ stays 0
    // and both processing entry points return at once.
    ParseChannelIO(config.channelIO);
    CreateChannels();
}

IEffectBase::~IEffectBase() = default;

// Splits the text at each space and reads each piece as inputs-outputs; a piece that does not
// parse becomes 0-0. For example, 1-2 2-2 gives two pairs. An empty or null text gives one 0-0
// pair, and a trailing space adds another.
void IEffectBase::ParseChannelIO(const char* text) {
    const std::string list = text ? text : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(' ', start), list.size());
        const std::string piece = list.substr(start, end - start);
        ChannelIOPair pair;
        if (std::sscanf(piece.c_str(), "%d-%d", &pair.inputs, &pair.outputs) != 2) pair = {};
        ioPairs_.push_back(pair);
        start = end + 1;
    }
}

// Each side gets as many channels as the largest count in any pair, so 1-2 and 2-2 make two inputs
// and two outputs. All pointer tables start null.
void IEffectBase::CreateChannels() {
    int inputCount = 0;
    int outputCount = 0;
    for (const ChannelIOPair& pair : ioPairs_) {
        inputCount = std::max(inputCount, pair.inputs);
        outputCount = std::max(outputCount, pair.outputs);
    }
    inputs_.resize(std::size_t(inputCount));
    outputs_.resize(std::size_t(outputCount));
    inputPointers_.assign(inputs_.size(), nullptr);
    outputPointers_.assign(outputs_.size(), nullptr);
    hostInputs_.assign(inputs_.size(), nullptr);
    hostOutputs_.assign(outputs_.size(), nullptr);
}

// A negative count matches any pair. With pairs 1-2 and 2-2, LegalIO(-1, 2) is true and LegalIO(1,
// 1) is false.
bool IEffectBase::LegalIO(int inputs, int outputs) const {
    return std::any_of(ioPairs_.begin(), ioPairs_.end(), [&](const ChannelIOPair& pair) {
        return (inputs < 0 || pair.inputs == inputs) && (outputs < 0 || pair.outputs == outputs);
    });
}

// Major is in bits 16 to 31, minor in bits 8 to 15 and patch in bits 0 to 7. Version 0x00010203
// gives 10000 + 200 + 3 = 10203.
int IEffectBase::DecimalVersion() const {
    return (version_ >> 16 & 0xFFFF) * 10000 + (version_ >> 8 & 0xFF) * 100 + (version_ & 0xFF);
}

void IEffectBase::SetBlockSize(int frames) {
    frames = std::max(frames, 0);
    blockSize_ = frames;
    // Without a block size the host's buffers are still processed, in pieces of a fixed size.
    const int piece = frames > 0 ? frames : kPieceWithoutBlockSize;
    // When the piece size is unchanged, the existing buffers and pointers are kept. Otherwise
    // every scratch buffer is reallocated and zero-filled, and the pointer tables are pointed back
    // at the new scratch data.
    if (piece == pieceFrames_) return;
    for (auto* channels : {&inputs_, &outputs_}) {
        for (ChannelRecord& channel : *channels) channel.scratch.assign(std::size_t(piece), 0.0);
    }
    for (std::size_t i = 0; i < inputs_.size(); ++i) inputPointers_[i] = inputs_[i].scratch.data();
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        outputPointers_[i] = outputs_[i].scratch.data();
    }
    pieceFrames_ = piece;
}

void IEffectBase::LimitToStereo() {
    for (std::size_t i = 2; i < inputs_.size(); ++i) {
        inputs_[i].connected = false;
        inputPointers_[i] = inputs_[i].scratch.data();
    }
    if (outputs_.size() >= 3) {
        for (std::size_t i = 2; i < outputs_.size(); ++i) outputs_[i].connected = true;
    }
}

void IEffectBase::ParameterChanged(int index, ParamChangeSource source) {
    LockGuard guard(lock_);
    core_.ParameterChanged(index, source);
}

void IEffectBase::MidiReceived(const IMidiMessage& message) {
    if (!ControllerCore::IsControlChange(message)) return;
    LockGuard guard(lock_);
    core_.Follow(message);
}

void IEffectBase::MidiReceivedWithoutWaiting(const IMidiMessage& message) {
    if (!ControllerCore::IsControlChange(message)) return;
    // When the lock is busy, the message is kept by the core for later. When the lock is free, the
    // kept messages are followed first, so control changes stay in order.
    if (!lock_.TryEnter()) {
        core_.KeepControlChange(message);
        return;
    }
    core_.FollowWaitingControlChanges();
    core_.Follow(message);
    lock_.Leave();
}

void IEffectBase::CatchUpWithReceivedMidi() {
    // Kept messages are checked before the lock is tried, so a call with nothing kept never
    // touches the lock.
    if (!core_.HasWaitingControlChanges() || !lock_.TryEnter()) return;
    core_.FollowWaitingControlChanges();
    lock_.Leave();
}

void IEffectBase::ProcessBlock(double** inputs, double** outputs, int frames) {
    const std::size_t bytes = sizeof(double) * std::size_t(frames);
    // memmove allows input and output buffers that overlap, and identical pointers need no copy.
    // Outputs past the last input are zero-filled.
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        if (i < inputs_.size()) {
            if (outputs[i] != inputs[i]) std::memmove(outputs[i], inputs[i], bytes);
        } else {
            std::memset(outputs[i], 0, bytes);
        }
    }
}

bool IEffectBase::MidiKeyName(int /*key*/, char* text) {
    if (text) text[0] = '\0';
    return false;
}

double IEffectBase::SetParameterFromEditor(int index, double normalized) {
    LockGuard guard(lock_);
    return core_.SetParameterFromEditor(index, normalized);
}

void IEffectBase::SetEditorAvailable(int width, int height) {
    hasEditor_ = true;
    EditorSizeChanged(width, height);
}

// Under the lock, every control gets both its shown value and its normalized position. Only after
// that is the instance marked as having an editor of the editor's size.
void IEffectBase::AttachEditor(IEditorLink* editor) {
    LockGuard guard(lock_);
    editor_ = editor;
    editor_->PrepareForPlugin();
    for (int i = 0; i < ParameterCount(); ++i) {
        editor_->ShowValue(i, Parameter(i).value);
        editor_->TakeValueFromPlugin(i, Parameter(i).NormalizedOf(Parameter(i).value));
    }
    SetEditorAvailable(editor->Width(), editor->Height());
}

// The host reads the editor's size under the lock, from its own thread.
void IEffectBase::ResizeEditorWindow(int width, int height) {
    if (!hasEditor_) return;
    {
        LockGuard guard(lock_);
        EditorSizeChanged(width, height);
    }
    // The surface is rebuilt after the lock is released, which keeps the window work outside the
    // lock.
    if (editor_) editor_->RebuildSurface(width, height);
}

GuiLayoutValues IEffectBase::EditorLayoutValues() {
    LockGuard guard(lock_);
    return core_.LayoutValues();
}

void IEffectBase::SetEditorLayoutValues(const GuiLayoutValues& values) {
    LockGuard guard(lock_);
    core_.LayoutValues() = values;
}

void IEffectBase::DeliverPostedValuesToEditor() {
    EditorValueMailbox& posted = core_.PostedValues();
    // The posted bits are taken even when no editor is attached, so they do not pile up. Only
    // parameters below the mailbox capacity have bits: a shown bit updates the value text, and a
    // moved bit updates the control's position.
    const EditorValueMailbox::Taken taken = posted.TakeAll();
    if (taken.shown == 0 || !editor_) return;
    for (int i = 0; i < ParameterCount() && i < EditorValueMailbox::kCapacity; ++i) {
        if (taken.shown >> i & 1) editor_->ShowValue(i, posted.Value(i));
        if (taken.moved >> i & 1) editor_->TakeValueFromPlugin(i, posted.Position(i));
    }
}

// ---- State ----

bool IEffectBase::SerializeParams(StateChunk& chunk) {
    LockGuard guard(lock_);
    return core_.SerializeParams(chunk);
}

int IEffectBase::UnserializeParams(const StateChunk& chunk, int position) {
    LockGuard guard(lock_);
    return core_.UnserializeParams(chunk, position);
}

// This plugin keeps its settings in program files, not in host programs (see ControllerCore).

bool IEffectBase::SerializePresets(StateChunk& /*chunk*/) { return true; }

// Presets carry no bytes, so the position comes back unchanged, and the current program is
// selected again.
int IEffectBase::UnserializePresets(const StateChunk& /*chunk*/, int position) {
    SelectProgram(CurrentProgram());
    return position;
}

// ---- Program files ----

bool IEffectBase::SaveProgramFile(const std::string& path, std::string* reason) {
    if (path.empty()) {
        if (reason) *reason = "No file name was given";
        return false;
    }
    std::vector<std::uint8_t> file;
    {
        // Only the encoding holds the lock; the file is written after the lock is released.
        LockGuard guard(lock_);
        file = core_.EncodeProgramFile();
    }
    return platform::WriteFileReplacing(path, file.data(), file.size(), reason);
}

bool IEffectBase::LoadProgramFile(const std::string& path, std::string* reason) {
    if (path.empty()) {
        if (reason) *reason = "No file name was given";
        return false;
    }
    std::vector<std::uint8_t> file;
    // The file is read before the lock is taken, and the host is told after the lock is released.
    // If the core refuses the file, the host is not told.
    if (!platform::ReadWholeFile(path, file, reason)) return false;
    {
        LockGuard guard(lock_);
        if (!core_.DecodeProgramFile(file, reason)) return false;
    }
    NotifyHostOfProgramChange();
    return true;
}

// ---- Processing ----

namespace {
// True when the two ranges of `frames` floats share any byte, treating both as half-open address
// ranges. Example: a at 1000, b at 1008, 4 frames (16 bytes): 1000 < 1024 and 1008 < 1016, so they
// overlap.
bool Overlap(const float* a, const float* b, int frames) {
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const std::uintptr_t bytes = sizeof(float) * std::uintptr_t(frames);
    return x < y + bytes && y < x + bytes;
}
}  // namespace

// An input that is not connected, or whose buffer the host left out, reads silence.
void IEffectBase::AttachSinglePrecision(float** inputs, float** outputs, int offset, int frames) {
    std::size_t hostInput = 0;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        ChannelRecord& channel = inputs_[i];
        inputPointers_[i] = channel.scratch.data();
        double* scratch = channel.scratch.data();
        // The host's arrays list only connected channels, so hostInput advances only for a
        // connected channel. With channel 0 unconnected and channel 1 connected, channel 1 reads
        // inputs[0].
        const float* source =
            channel.connected && inputs ? inputs[hostInput++] : nullptr;
        if (!source) {
            std::fill(scratch, scratch + frames, 0.0);
            continue;
        }
        source += offset;
        for (int n = 0; n < frames; ++n) scratch[n] = source[n];
    }
    std::size_t hostOutput = 0;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        ChannelRecord& channel = outputs_[i];
        // Outputs are processed into scratch. The host destination, moved on by the piece's
        // offset, is remembered so StoreSinglePrecision can convert into it.
        outputPointers_[i] = channel.scratch.data();
        channel.destination = nullptr;
        if (!channel.connected) continue;
        float* destination = outputs ? outputs[hostOutput++] : nullptr;
        if (destination) channel.destination = destination + offset;
    }
}

// Converts scratch into each remembered destination, adding instead of writing when accumulate is
// set. The destination is then cleared, so the next piece must attach again; outputs without one
// are skipped.
void IEffectBase::StoreSinglePrecision(int frames, bool accumulate) {
    for (ChannelRecord& channel : outputs_) {
        if (!channel.destination) continue;
        float* destination = channel.destination;
        const double* source = channel.scratch.data();
        if (accumulate) {
            for (int n = 0; n < frames; ++n) destination[n] += float(source[n]);
        } else {
            for (int n = 0; n < frames; ++n) destination[n] = float(source[n]);
        }
        channel.destination = nullptr;
    }
}

void IEffectBase::AttachDoublePrecision(double** inputs, double** outputs, int offset,
                                        int frames) {
    std::size_t hostInput = 0;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        // Double-precision host buffers are used in place at the piece's offset. Only inputs
        // without a buffer go through scratch, which is zero-filled.
        double* source = inputs_[i].connected && inputs ? inputs[hostInput++] : nullptr;
        if (source) {
            inputPointers_[i] = source + offset;
        } else {
            double* scratch = inputs_[i].scratch.data();
            std::fill(scratch, scratch + frames, 0.0);
            inputPointers_[i] = scratch;
        }
    }
    std::size_t hostOutput = 0;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        double* destination = outputs_[i].connected && outputs ? outputs[hostOutput++] : nullptr;
        outputPointers_[i] = destination ? destination + offset : outputs_[i].scratch.data();
    }
}

// Input i to output i straight in the host's buffers, no conversion: the same samples as the
// way through double precision. False (nothing done) when an output overlaps another
// channel's input or its own only in part: then only the copy through the scratch buffers
// reads every input before any output is written.
bool IEffectBase::PassSingleThrough(float** inputs, float** outputs, int frames,
                                    bool accumulate) {
    std::size_t hostInput = 0;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        hostInputs_[i] = inputs_[i].connected && inputs ? inputs[hostInput++] : nullptr;
    }
    std::size_t hostOutput = 0;
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        hostOutputs_[i] = outputs_[i].connected && outputs ? outputs[hostOutput++] : nullptr;
    }
    // Input o and output o being the very same buffer is the in-place case and is allowed. Any
    // other overlap gives up the shortcut before anything is written.
    for (std::size_t o = 0; o < hostOutputs_.size(); ++o) {
        if (!hostOutputs_[o]) continue;
        for (std::size_t i = 0; i < hostInputs_.size(); ++i) {
            const float* input = hostInputs_[i];
            if (!input || (i == o && input == hostOutputs_[o])) continue;
            if (Overlap(input, hostOutputs_[o], frames)) return false;
        }
    }
    const std::size_t bytes = sizeof(float) * std::size_t(frames);
    for (std::size_t o = 0; o < hostOutputs_.size(); ++o) {
        float* destination = hostOutputs_[o];
        if (!destination) continue;
        const float* source = o < hostInputs_.size() ? hostInputs_[o] : nullptr;
        // With accumulate, an output without an input is left untouched. Without accumulate, such
        // an output is cleared, and an in-place pair needs no copy.
        if (accumulate) {
            if (source) {
                for (int n = 0; n < frames; ++n) destination[n] += source[n];
            }
        } else if (!source) {
            std::memset(destination, 0, bytes);
        } else if (source != destination) {
            std::memcpy(destination, source, bytes);
        }
    }
    return true;
}

void IEffectBase::ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate) {
    // Nothing is processed when the frame count is zero or negative, or when no piece size is set
    // yet.
    if (frames <= 0 || pieceFrames_ <= 0) return;
    if (PassesAudioThrough() && PassSingleThrough(inputs, outputs, frames, accumulate)) return;
    // Example: 600 frames with pieces of 256 run as 256, 256 and 88.
    for (int offset = 0; offset < frames; offset += pieceFrames_) {
        const int piece = std::min(pieceFrames_, frames - offset);
        AttachSinglePrecision(inputs, outputs, offset, piece);
        ProcessBlock(inputPointers_.data(), outputPointers_.data(), piece);
        StoreSinglePrecision(piece, accumulate);
    }
}

void IEffectBase::ProcessDouble(double** inputs, double** outputs, int frames) {
    if (frames <= 0 || pieceFrames_ <= 0) return;
    for (int offset = 0; offset < frames; offset += pieceFrames_) {
        const int piece = std::min(pieceFrames_, frames - offset);
        AttachDoublePrecision(inputs, outputs, offset, piece);
        ProcessBlock(inputPointers_.data(), outputPointers_.data(), piece);
    }
}
