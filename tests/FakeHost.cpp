/*
 * A scripted VST2 host for tests. Instantiate creates the effect with the static Callback and then
 * files this host under the effect pointer. Callback looks the caller up in that table, or uses
 * the host under construction while the effect is still being created. It records automation, MIDI
 * bytes with their frame offsets, size requests and call counts, and returns answers the test can
 * set. Instance owns one host with its effect and closes the effect on destruction.
 */
#include "FakeHost.h"

#include <cstring>
#include <map>

using namespace vst;

namespace {
// The host that made each instance; the callback finds itself through the effect record.
std::map<const AEffect*, FakeHost*>& HostsByEffect() {
    static std::map<const AEffect*, FakeHost*> hosts;
    return hosts;
}
// Covers callbacks made from inside CreateMorvaneEffect, before the effect pointer exists as a
// key.
FakeHost* constructing = nullptr;
}  // namespace

// Counts how deeply this thread is nested inside Callback.
thread_local int FakeHost::callbackDepth = 0;

FakeHost::FakeHost() = default;

FakeHost::~FakeHost() {
    // Removes every entry for this host. A later callback for those effects then finds no host and
    // returns 0.
    for (auto it = HostsByEffect().begin(); it != HostsByEffect().end();) {
        it = it->second == this ? HostsByEffect().erase(it) : std::next(it);
    }
}

AEffect* FakeHost::Instantiate() {
    constructing = this;
    AEffect* effect = CreateMorvaneEffect(&FakeHost::Callback);
    constructing = nullptr;
    // A failed creation returns null and is not registered.
    if (effect) HostsByEffect()[effect] = this;
    return effect;
}

VstIntPtr FakeHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                             void* ptr, float opt) {
    auto found = HostsByEffect().find(effect);
    FakeHost* host = found != HostsByEffect().end() ? found->second : constructing;
    if (!host) return 0;
    // Scoped counter, so the depth falls again on every return path of the switch.
    struct Depth {
        Depth() { ++callbackDepth; }
        ~Depth() { --callbackDepth; }
    } depth;
    switch (opcode) {
    case audioMasterVersion:
        return host->versionAnswer;
    case audioMasterWantMidi:
        ++host->wantMidiCalls;
        return 1;
    case audioMasterAutomate:
        host->automations.push_back({index, opt});
        return 0;
    case audioMasterProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        // The MIDI log is filled while holding midiMutex.
        const std::lock_guard<std::mutex> guard(host->midiMutex);
        for (int i = 0; i < events->numEvents; ++i) {
            // Each event is read as a MIDI event. Its first three data bytes go to midiOut, and
            // its deltaFrames goes to midiOffsets at the same position.
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            host->midiOut.push_back(Bytes(midi->midiData[0], midi->midiData[1], midi->midiData[2]));
            host->midiOffsets.push_back(midi->deltaFrames);
        }
        return host->processEventsAnswer;
    }
    case audioMasterSizeWindow:
        host->sizeRequests.emplace_back(index, int(value));
        return 1;
    case audioMasterGetProductString:
        ++host->productStringCalls;
        std::strcpy(static_cast<char*>(ptr), host->productText.c_str());
        return 1;
    case audioMasterGetVendorVersion:
        return host->vendorVersion;
    case audioMasterUpdateDisplay:
        ++host->updateDisplayCalls;
        return 1;
    default:
        return 0;
    }
}

Instance::Instance() : effect(host.Instantiate()) {}

Instance::~Instance() {
    // effClose is sent only when creation returned an effect.
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Instance::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string Instance::Text(VstInt32 opcode, VstInt32 index) {
    char buffer[256];
    // The buffer is filled with 'x' and terminated at 255. If the effect writes nothing, the
    // returned string is 255 'x' characters rather than stale memory.
    std::memset(buffer, 'x', sizeof buffer);
    buffer[255] = '\0';
    Dispatch(opcode, index, 0, buffer);
    return buffer;
}

// Each int is narrowed to unsigned char, so callers pass values from 0 to 255.
std::vector<unsigned char> Bytes(int status, int data1, int data2) {
    return {static_cast<unsigned char>(status), static_cast<unsigned char>(data1),
            static_cast<unsigned char>(data2)};
}
