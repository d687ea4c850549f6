#pragma once

#include "vst2/EntryPoint.h"
#include "vst2/MorvaneController.h"
#include "vst2/VstInterface.h"

#include <mutex>
#include <string>
#include <vector>

// A host for tests: answers the calls the module makes and records what it sends.
struct FakeHost {
    struct Automation {
        int index;
        float value;
    };

    std::string productText;
    vst::VstIntPtr vendorVersion = 0;
    vst::VstIntPtr versionAnswer = 2400;  // audioMasterVersion: real hosts answer 2 or 2300 too
    vst::VstIntPtr processEventsAnswer = 1;
    // Events may come from the audio thread and the editor's thread at once, as in a real
    // host: the record of them has a lock of its own.
    std::mutex midiMutex;
    std::vector<std::vector<unsigned char>> midiOut;  // status, data1, data2
    std::vector<int> midiOffsets;
    std::vector<Automation> automations;
    std::vector<std::pair<int, int>> sizeRequests;
    int wantMidiCalls = 0;
    int updateDisplayCalls = 0;
    int productStringCalls = 0;

    // Depth of host callbacks running on this thread; what the host does there (recording
    // events) is not the module's doing.
    static thread_local int callbackDepth;

    FakeHost();
    ~FakeHost();

    // Makes an instance whose host callback reaches this object.
    vst::AEffect* Instantiate();
    static vst::VstIntPtr Callback(vst::AEffect* effect, vst::VstInt32 opcode,
                                   vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                   float opt);
};

// An instance with its fake host, closed at the end of the test.
struct Instance {
    FakeHost host;
    vst::AEffect* effect = nullptr;

    Instance();
    ~Instance();
    vst::VstIntPtr Dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0,
                            vst::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string Text(vst::VstInt32 opcode, vst::VstInt32 index = 0);
    void EditorChange(int index, double normalized) { MakeEditorChange(effect, index, normalized); }
    MorvaneController& Controller() {
        return *static_cast<MorvaneController*>(static_cast<IEffectVST*>(effect->object));
    }
};

std::vector<unsigned char> Bytes(int status, int data1, int data2);
