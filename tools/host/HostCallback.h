#pragma once

#include "vst2/VstInterface.h"

#include <functional>
#include <string>

// The host's side of the plugin conversation: answers the module's audioMaster requests as a
// VST 2.4 host does, and prints what the module sends (MIDI, automation, window requests) as
// one line each. The module's callback has no context pointer, so the one active instance is
// reached through a process-wide pointer; this host runs one instance at a time.
class HostCallback {
public:
    struct Identity {
        std::string product = "Morvane Host";
        std::string vendor = "Morvane";
        vst::VstInt32 vendorVersion = 10000;
    };

    explicit HostCallback(Identity identity);
    ~HostCallback();
    HostCallback(const HostCallback&) = delete;
    HostCallback& operator=(const HostCallback&) = delete;

    // The function handed to the module's entry point. Called on whichever thread the module
    // calls from; this host makes every call into the module from its main thread.
    static vst::VstIntPtr Callback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                   vst::VstIntPtr value, void* ptr, float opt);

    void SetTrace(bool on) { trace_ = on; }
    // Another part of the host that sees every request of the module after it was answered
    // (the Windows editor window: sizes it is asked for, arrival times of MIDI).
    using Observer = std::function<void(vst::VstInt32 opcode, vst::VstInt32 index,
                                        vst::VstIntPtr value, void* ptr)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }
    void SetSampleRate(float rate) { sampleRate_ = rate; }
    void SetBlockSize(vst::VstInt32 frames) { blockSize_ = frames; }

private:
    vst::VstIntPtr Answer(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                          void* ptr, float opt);
    void PrintEvents(const vst::VstEvents& events) const;

    Identity identity_;
    bool trace_ = false;
    Observer observer_;
    float sampleRate_ = 44100.0f;
    vst::VstInt32 blockSize_ = 1024;
};
