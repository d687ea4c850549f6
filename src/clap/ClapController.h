#pragma once

#include "clap/ClapAutomationTable.h"
#include "clap/ClapHostMainThread.h"
#include "clap/ClapInterface.h"
#include "clap/ClapParameterList.h"
#include "core/AutomationPacer.h"
#include "core/HostEditGestures.h"
#include "core/MidiHandOverQueue.h"
#include "core/PacedTransmission.h"
#include "core/TransmissionSlot.h"
#include "editor/IEffectBase.h"

#include <array>
#include <atomic>
#include <cstdint>

// One instance of the panel in a CLAP host. The 18 settings and the channel are the host's
// parameters; the host's automation plays the instrument through control changes placed at
// the events' sample offsets and paced per setting, the user's edits reach the host as
// gestures, and the project keeps the panel's state.
//
// Threads: the host's main thread calls the main-thread functions and takes the instance lock
// for its short work; the audio thread (process, flush while active) never waits: it owns the
// pacing, reads the host's values from its own copy (`values_`) and the automation table, and
// only tries the lock to hand its changes to the core, or leaves them for the main thread.
// The editor runs on the main thread too (on X11 through the host's posix-fd and timer
// support, or its callbacks) and hands its messages and edits over without a lock.
class ClapController final : public IEffectBase {
public:
    explicit ClapController(const clap::Host* host);
    ~ClapController() override;

    const clap::Plugin* Record() const { return &record_; }
    static ClapController& Of(const clap::Plugin* plugin) {
        return *static_cast<ClapController*>(plugin->pluginData);
    }

    // ---- plugin ----
    bool Init();
    bool Activate(double sampleRate);
    void Deactivate();
    bool StartProcessing();
    void StopProcessing();
    void Reset();
    std::int32_t Process(const clap::Process& process);
    void OnMainThread();

    // ---- timer-support, posix-fd-support: the editor's window ----
    void OnTimer(clap::Id id);
    void OnFd(int fd, std::uint32_t flags);

    // ---- params ----
    const ClapParameterList& Parameters() const { return parameterList_; }
    bool Value(clap::Id id, double& value) const;
    void Flush(const clap::InputEvents* in, const clap::OutputEvents* out);

    // ---- state ----
    bool SaveState(const clap::OStream* stream);
    bool LoadState(const clap::IStream* stream);

    // ---- gui ----
    bool GuiCreate(const char* api, bool isFloating);
    void GuiDestroy();
    bool GuiSize(std::uint32_t& width, std::uint32_t& height);
    bool GuiSetScale(double scale);
    bool GuiSetSize(std::uint32_t width, std::uint32_t height);
    bool GuiSetParent(const clap::Window* window);
    bool GuiShow();
    bool GuiHide();
    static const char* WindowApi();

    // ---- thread rules: report a call on the wrong thread through the host's log ----
    void CheckMainThread(const char* function, std::int32_t severity = clap::kLogHostMisbehaving) const;
    void CheckAudioThread(const char* function) const;
    void Log(std::int32_t severity, const char* text) const;

    // ---- IEffectBase ----
    void BeginParameterGesture(int index) override;
    void EndParameterGesture(int index) override;
    double SetParameterFromEditor(int index, double normalized) override;
    void RunMenuCommand(int command) override;
    void ReportParameterToHost(int index, double normalized) override;
    void NotifyHostOfProgramChange() override;
    bool SendMidiMessage(const IMidiMessage& message) override;
    void TransmitControllerState(bool resetToDefaults) override;
    bool TransmitsAfterFailedLoad() const override { return false; }
    bool OffersTransmitOnProjectLoad() const override { return true; }
    bool TransmitsOnProjectLoad() const override { return transmitOnLoad_.load(); }
    void ToggleTransmitOnProjectLoad() override { transmitOnLoad_ = !transmitOnLoad_.load(); }

protected:
    void EditorSizeChanged(int width, int height) override;

private:
    template <typename Extension>
    const Extension* HostExtension(const char* id) const {
        return static_cast<const Extension*>(host_->getExtension(host_, id));
    }

    // Audio thread (or flush): one incoming event.
    void HandleEvent(const clap::EventHeader& header, const clap::OutputEvents* out);
    void HandleParamValue(const clap::EventHeader& header, const clap::OutputEvents* out, bool sends);
    void HandleMidi(const clap::EventHeader& header, const clap::OutputEvents* out);
    void PushMidi(const clap::OutputEvents* out, const IMidiMessage& message);
    void PushKnownMidi(const clap::OutputEvents* out, const IMidiMessage& message);
    void PushEdits(const clap::OutputEvents* out);
    bool IsAnnounced(int index) const;
    // Main thread (the editor's): what the user changed waits for the host's
    // next flush unless the host processes.
    void RequestFlushUnlessProcessing();
    bool PushHostValue(const clap::OutputEvents* out, int index, double value, std::uint32_t time) const;
    void TakeOthersMessages(const clap::OutputEvents* out);
    // The host's values the audio thread took, into the core (with the lock held).
    void ApplyHostValuesToCore();
    // Audio thread (or flush): the values taken in this call become the core's to take.
    void PublishHostValues();
    void TryApplyHostValues();
    // With the lock held: the audio thread's copy takes every value of the core.
    void MirrorCoreValues();
    void OfferTransmission(const Transmission& transmission);
    int Channel() const;
    void RequestMainThread();

    clap::Plugin record_{};
    const clap::Host* host_;
    const clap::HostThreadCheck* threadCheck_ = nullptr;
    const clap::HostLog* log_ = nullptr;
    const clap::HostParams* hostParams_ = nullptr;
    const clap::HostGui* hostGui_ = nullptr;
    const clap::HostState* hostState_ = nullptr;
    ClapHostMainThread hostMainThread_;

    ClapParameterList parameterList_;
    ClapAutomationTable automation_;
    std::array<std::atomic<double>, ClapAutomationTable::kMostParameters> values_{};
    // The host's values the core has not taken yet: their bits and values.
    std::array<std::atomic<double>, ClapAutomationTable::kMostParameters> hostValues_{};
    std::atomic<std::uint32_t> hostValuesWaiting_{0};
    std::uint32_t hostValuesTaken_ = 0;  // the audio thread's, during one call

    AutomationPacer pacer_;           // the audio thread's
    PacedTransmission paced_;         // the audio thread's
    std::array<IMidiMessage, ClapAutomationTable::kMostParameters> flushed_{};  // flush -> process
    int flushedCount_ = 0;
    TransmissionSlot transmission_;
    MidiHandOverQueue handOver_;      // other threads' messages for the audio thread
    HostEditGestures edits_;          // the editor's edits for the host

    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    std::atomic<bool> transmitOnLoad_{true};
    std::atomic<bool> forgetSentValues_{false};
    std::atomic<bool> rescanValues_{false};
    std::atomic<bool> resizeWaiting_{false};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> destroying_{false};
    std::atomic<int> editorWidth_{0};
    std::atomic<int> editorHeight_{0};
    bool guiCreated_ = false;
    std::atomic<bool> windowOpen_{false};
};
