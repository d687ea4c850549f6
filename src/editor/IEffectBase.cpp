/*
 * Ties the controller core to the host and the editor through one instance lock. Host calls,
 * editor edits, state calls and program-file calls each take it only for their short work on the
 * core. The MIDI path without waiting only tries the lock, keeping control changes that arrive
 * while it is held and following them at the next chance. Values the core posts for the editor
 * arrive through a mailbox, without the lock. BuildEditor creates the graphics, the resizer, the
 * menu button and the rows, then attaches the editor, which copies every current value into it.
 */
#include "editor/IEffectBase.h"

#include "editor/ControllerCommands.h"
#include "editor/EditorLayout.h"
#include "editor/IBasicMainMenu.h"
#include "graphics/IGraphics.h"
#include "graphics/IGuiResize.h"
#include "platform/FileSystem.h"
#include "platform/TimerResolution.h"

namespace {

constexpr int kEditorFrameRate = 120;
constexpr double kMinimumScale = 0.7;
constexpr double kMaximumScale = 2.5;

}  // namespace

IEffectBase::IEffectBase() = default;

IEffectBase::~IEffectBase() = default;

void IEffectBase::BuildEditor(std::unique_ptr<IControl> belowPanel) {
    // An optional strip below the panel makes the window taller by its design height.
    const int stripHeight = belowPanel ? belowPanel->DesignBounds().Height() : 0;
    graphics_ = std::make_unique<IGraphics>(*this, ControllerCore::kEditorWidth,
                                            ControllerCore::kEditorHeight + stripHeight,
                                            kEditorFrameRate);
    graphics_->AttachBackground(IRgba{255, 255, 255, 255});
    auto resize = std::make_unique<IGuiResize>(
        *this, *graphics_,
        IGuiResize::SettingsPathFor(ControllerCore::kMakerName, ControllerCore::kPluginName));
    resize->SetScaleRange(kMinimumScale, kMaximumScale);
    resize->SetDraggingScales(true);
    graphics_->AdoptGuiResize(std::move(resize));
    const ITextStyle labelStyle = MakeLabelStyle();
    graphics_->AttachControl(std::make_unique<IBasicMainMenu>(*this));
    BuildEditorLayout(*graphics_, *this, labelStyle);
    if (belowPanel) graphics_->AttachControl(std::move(belowPanel));
    AttachEditor(graphics_.get());
}

void IEffectBase::DestroyEditor() {
    // The editor pointer is cleared before the graphics go, so later value deliveries and resizes
    // find no editor.
    editor_ = nullptr;
    graphics_.reset();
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
    // When the lock is busy, the message is kept in the waiting table instead of blocking; only
    // the latest value per controller survives.
    if (!lock_.TryEnter()) {
        core_.KeepControlChange(message);
        return;
    }
    // Waiting changes are followed first, so this newer message overrides any older kept value of
    // the same controller.
    core_.FollowWaitingControlChanges();
    core_.Follow(message);
    lock_.Leave();
}

void IEffectBase::CatchUpWithReceivedMidi() {
    // An empty waiting table returns before the lock is tried.
    if (!core_.HasWaitingControlChanges() || !lock_.TryEnter()) return;
    core_.FollowWaitingControlChanges();
    lock_.Leave();
}

double IEffectBase::SetParameterFromEditor(int index, double normalized) {
    LockGuard guard(lock_);
    return core_.SetParameterFromEditor(index, normalized);
}

void IEffectBase::SetEditorAvailable(int width, int height) {
    hasEditor_ = true;
    EditorSizeChanged(width, height);
}

void IEffectBase::AttachEditor(IEditorLink* editor) {
    LockGuard guard(lock_);
    editor_ = editor;
    editor_->PrepareForPlugin();
    // Each row gets both its value text and its handle position, so text and handles start out
    // agreeing.
    for (int i = 0; i < ParameterCount(); ++i) {
        editor_->ShowValue(i, Parameter(i).value);
        editor_->TakeValueFromPlugin(i, Parameter(i).NormalizedOf(Parameter(i).value));
    }
    SetEditorAvailable(editor->Width(), editor->Height());
}

// The host reads the editor's size under the lock, from its own thread.
void IEffectBase::ResizeEditorWindow(int width, int height) {
    // Resizes before the first editor is attached are ignored, since only SetEditorAvailable sets
    // hasEditor_.
    if (!hasEditor_) return;
    {
        LockGuard guard(lock_);
        EditorSizeChanged(width, height);
    }
    // The surface is rebuilt outside the lock, after the new size is recorded.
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
    const EditorValueMailbox::Taken taken = posted.TakeAll();
    // TakeAll empties the mailbox even with no editor attached, so values posted while it is
    // closed are dropped. AttachEditor supplies the current ones when an editor opens.
    if (taken.shown == 0 || !editor_) return;
    // Each of the first kCapacity parameters has one bit in the shown and moved masks. If bit 3 of
    // shown is set, parameter 3 gets a new value text.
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

int IEffectBase::UnserializePresets(const StateChunk& /*chunk*/, int position) {
    // No preset data is read: the current program is selected again, and the read position is
    // returned unchanged.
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
        LockGuard guard(lock_);
        // The file is encoded under the lock and written without it, so disk work never holds up
        // other lock holders.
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
    if (!platform::ReadWholeFile(path, file, reason)) return false;
    {
        LockGuard guard(lock_);
        // A file that reads but does not decode returns the decoder's reason and skips the host
        // notification.
        if (!core_.DecodeProgramFile(file, reason)) return false;
    }
    // The host is notified after the lock is released.
    NotifyHostOfProgramChange();
    return true;
}

void IEffectBase::RunMenuCommand(int command) {
    // A fresh command object is built for each menu command. It uses graphics_, which exists while
    // the menu button can be pressed.
    ControllerCommands(*this, *graphics_).Run(command);
}

void IEffectBase::TransmitControllerState(bool resetToDefaults) {
    // Each pause must really last about 1 ms, also where the system's timer ticks coarser.
    const platform::FineTimerResolution fineTimer;
    Transmission transmission;
    {
        LockGuard guard(lock_);
        transmission = core_.PrepareTransmission(resetToDefaults);
    }
    // The lock is taken separately for each message and released before the pause, so other
    // threads can reach the core between messages. At about 1 ms per gap, 128 messages take at
    // least 128 ms.
    for (const IMidiMessage& message : transmission.messages) {
        {
            LockGuard guard(lock_);
            SendMidiMessage(message);
        }
        platform::SleepMilliseconds(Transmission::kGapMilliseconds);
    }
}

// The rows take the new values as after a restored state: handles and value texts agree,
// and the next press on a handle passes the value it shows. Nothing is sent for this.
void IEffectBase::ShowValuesInEditor() {
    LockGuard guard(lock_);
    RefreshEditorControls();
}
