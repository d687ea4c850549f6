/*
 * Interprets the VST 2 host's script commands. RunLine splits a line into words, skips blank and
 * '#' lines and echoes the line. It then looks up the first word in kCommands and refuses commands
 * that need an effect while none is open; a word not in the table falls back to the platform
 * extension. Open resolves an entry point, stores the returned AEffect in effect_ and sends
 * effOpen, while Close sends effClose and clears effect_. The other handlers parse their
 * arguments, make one dispatcher or callback call and print the answer, returning Fail's result on
 * bad usage.
 */
#include "HostScript.h"

#include "Dispatch.h"
#include "EffectReport.h"
#include "HostOutput.h"
#include "PassThroughCheck.h"
#include "ScriptArguments.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace {

using EntryPoint = vst::AEffect* (*)(vst::HostCallback);
using EditorChangeEntry = void (*)(vst::AEffect*, int, double);

// The upper bound on frame counts for process and block-size: 1 << 20 is 1048576 frames.
constexpr vst::VstInt32 kMostFrames = 1 << 20;

// Wraps one event in a VstEvents record whose fixed event array holds the single pointer. The
// record lives on the stack, so it is valid only during this dispatcher call.
vst::VstIntPtr SendEvent(vst::AEffect& effect, vst::VstEvent* event) {
    vst::VstEvents events{};
    events.numEvents = 1;
    events.events[0] = event;
    return Dispatch(effect, vst::effProcessEvents, 0, 0, &events);
}

}  // namespace

// Each entry gives the command word, the argument help that Usage prints, the handler, and whether
// an open effect is required. Only open runs without one.
const HostScript::Command HostScript::kCommands[] = {
    {"open", "[VSTPluginMain|main]  call the entry point, then effOpen", &HostScript::Open, false},
    {"close", "  effClose", &HostScript::Close, true},
    {"report", "  print the AEffect record and the dispatcher's answers", &HostScript::Report, true},
    {"dispatch", "<opcode> [index] [value] [opt]  call the dispatcher with a null pointer", &HostScript::DispatchCommand, true},
    {"can-do", "<text>  effCanDo", &HostScript::CanDo, true},
    {"param", "<index>  name, display text, label and value of a parameter", &HostScript::Param, true},
    {"set-param", "<index> <normalized>  setParameter", &HostScript::SetParam, true},
    {"get-param", "<index>  getParameter", &HostScript::GetParam, true},
    {"midi", "<delta> <status> <data1> <data2>  feed one MIDI event (hex bytes)", &HostScript::Midi, true},
    {"sysex", "<delta> <byte>...  feed one system-exclusive event (hex bytes)", &HostScript::Sysex, true},
    {"process", "<float|double|accumulate> <frames>  check audio pass-through", &HostScript::Process, true},
    {"block-size", "<frames>  effSetBlockSize", &HostScript::BlockSize, true},
    {"sample-rate", "<hz>  effSetSampleRate", &HostScript::SampleRate, true},
    {"mains", "<0|1>  effMainsChanged", &HostScript::Mains, true},
    {"editor-change", "<index> <normalized>  a change made in the editor (MorvaneEditorChange: test build only)", &HostScript::EditorChange, true},
};

HostScript::HostScript(ModuleLoader& module, HostCallback& host) : module_(module), host_(host) {}

std::string HostScript::Usage() {
    std::string usage;
    for (const Command& command : kCommands) usage += std::string("  ") + command.name + " " + command.arguments + "\n";
    return usage;
}

bool HostScript::RunLine(const std::string& line) {
    std::istringstream stream(line);
    Arguments words;
    for (std::string word; stream >> word;) words.push_back(word);
    // Blank lines, and lines whose first word starts with '#', succeed without being echoed.
    if (words.empty() || words[0][0] == '#') return true;

    std::printf("> %s\n", line.c_str());
    bool succeeded = false;
    bool known = false;
    for (const Command& command : kCommands) {
        if (words[0] != command.name) continue;
        known = true;
        // The check is made here, so the handlers dereference effect_ without testing it.
        if (command.needsEffect && effect_ == nullptr) {
            succeeded = Fail(words[0] + " needs an open effect");
        } else {
            succeeded = (this->*command.handler)(words);
        }
        break;
    }
    // Only words that are not in the table reach the extension, so the extension cannot replace a
    // table command.
    if (!known && extension_ != nullptr && extension_->Knows(words[0])) {
        known = true;
        succeeded = extension_->Run(words, effect_);
    }
    if (!known) succeeded = Fail("unknown command " + words[0]);
    // Flushes each command's lines before the next command runs.
    std::fflush(stdout);
    return succeeded;
}

void HostScript::Finish() {
    if (effect_ == nullptr) return;
    // Goes through RunLine, so the close is echoed and reported like any script line.
    RunLine("close");
}

bool HostScript::Open(const Arguments& args) {
    if (effect_ != nullptr) return Fail("an effect is already open");
    // Only the two entry names are accepted; with no argument, VSTPluginMain is used.
    const std::string entryName = args.size() > 1 ? args[1] : "VSTPluginMain";
    if (entryName != "VSTPluginMain" && entryName != "main") return Fail("no entry point called " + entryName);
    const auto entry = reinterpret_cast<EntryPoint>(module_.Find(entryName.c_str()));
    if (entry == nullptr) return Fail("the module does not export " + entryName);
    // The static callback is passed because the entry point takes no context; HostCallback routes
    // each call to the active instance.
    vst::AEffect* effect = entry(&HostCallback::Callback);
    if (effect == nullptr) return Fail(entryName + " returned no effect");
    // A record without the effect magic or a dispatcher is refused before effect_ is set, so later
    // commands still find no open effect.
    if (effect->magic != vst::kEffectMagic || effect->dispatcher == nullptr) {
        return Fail(entryName + " returned a record that is not an effect");
    }
    effect_ = effect;
    const vst::VstIntPtr answer = Dispatch(*effect_, vst::effOpen);
    std::printf("open: effect from %s, effOpen answered %s\n", entryName.c_str(), FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::Close(const Arguments&) {
    // effect_ is cleared right after effClose, and the answer is ignored, so the record is not
    // touched again.
    Dispatch(*effect_, vst::effClose);
    effect_ = nullptr;
    std::printf("close: done\n");
    return true;
}

bool HostScript::Report(const Arguments&) {
    PrintEffectReport(*effect_);
    return true;
}

bool HostScript::DispatchCommand(const Arguments& args) {
    long long opcode = 0, index = 0, value = 0;
    double opt = 0.0;
    // The optional arguments are taken from the right. The opcode and index must fit 32 bits,
    // value may use the full 64-bit range, and opt is any number narrowed to float. For example,
    // "dispatch 12 3" passes opcode 12, index 3, value 0 and opt 0.
    if (args.size() < 2 || args.size() > 5 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, opcode) ||
        (args.size() > 2 && !ParseInteger(args[2], INT32_MIN, INT32_MAX, index)) ||
        (args.size() > 3 && !ParseInteger(args[3], INT64_MIN, INT64_MAX, value)) ||
        (args.size() > 4 && !ParseNumber(args[4], opt))) {
        return Fail("usage: dispatch <opcode> [index] [value] [opt]");
    }
    const vst::VstIntPtr answer = Dispatch(*effect_, static_cast<vst::VstInt32>(opcode), static_cast<vst::VstInt32>(index),
                                          static_cast<vst::VstIntPtr>(value), nullptr, static_cast<float>(opt));
    std::printf("dispatch %lld %lld %lld: %s\n", opcode, index, value, FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::CanDo(const Arguments& args) {
    if (args.size() != 2) return Fail("usage: can-do <text>");
    // Copied into a local string because the dispatcher takes a non-const pointer while args is
    // const.
    std::string question = args[1];
    const vst::VstIntPtr answer = Dispatch(*effect_, vst::effCanDo, 0, 0, question.data());
    std::printf("canDo %s: %s\n", args[1].c_str(), FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::Param(const Arguments& args) {
    long long index = 0;
    if (args.size() != 2 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, index)) return Fail("usage: param <index>");
    const auto at = static_cast<vst::VstInt32>(index);
    // Hosts commonly pass more than the 8 bytes the interface documents for these texts.
    char name[256] = {}, display[256] = {}, label[256] = {};
    Dispatch(*effect_, vst::effGetParamName, at, 0, name);
    Dispatch(*effect_, vst::effGetParamDisplay, at, 0, display);
    Dispatch(*effect_, vst::effGetParamLabel, at, 0, label);
    // Forces termination even if the module filled a whole buffer.
    name[255] = display[255] = label[255] = '\0';
    // A module without getParameter still gets its texts printed, with the value shown as 0.
    const float value = effect_->getParameter != nullptr ? effect_->getParameter(effect_, at) : 0.0f;
    std::printf("param %d: name \"%s\" display \"%s\" label \"%s\" value %.6f\n", at, name, display, label,
                static_cast<double>(value));
    return true;
}

bool HostScript::SetParam(const Arguments& args) {
    long long index = 0;
    double value = 0.0;
    if (args.size() != 3 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, index) || !ParseNumber(args[2], value)) {
        return Fail("usage: set-param <index> <normalized>");
    }
    // Checked before the call, since the record may leave this callback null.
    if (effect_->setParameter == nullptr) return Fail("the effect has no setParameter callback");
    effect_->setParameter(effect_, static_cast<vst::VstInt32>(index), static_cast<float>(value));
    std::printf("setParameter %lld %.6f: done\n", index, value);
    return true;
}

bool HostScript::GetParam(const Arguments& args) {
    long long index = 0;
    if (args.size() != 2 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, index)) return Fail("usage: get-param <index>");
    if (effect_->getParameter == nullptr) return Fail("the effect has no getParameter callback");
    const float value = effect_->getParameter(effect_, static_cast<vst::VstInt32>(index));
    std::printf("getParameter %lld: %.6f\n", index, static_cast<double>(value));
    return true;
}

bool HostScript::Midi(const Arguments& args) {
    long long delta = 0;
    std::vector<unsigned char> bytes;
    // Exactly five words are required: the command, the delta and three hex bytes.
    if (args.size() != 5 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, delta) || !ParseBytes(args, 2, bytes)) {
        return Fail("usage: midi <delta> <status> <data1> <data2> (bytes in hex)");
    }
    vst::VstMidiEvent event{};
    event.type = vst::kVstMidiType;
    // byteSize is the full record size, which is the value that UnusualMidiFields treats as normal
    // in events a module sends back.
    event.byteSize = sizeof event;
    event.deltaFrames = static_cast<vst::VstInt32>(delta);
    for (int i = 0; i < 3; ++i) event.midiData[i] = static_cast<char>(bytes[static_cast<std::size_t>(i)]);
    const vst::VstIntPtr answer = SendEvent(*effect_, reinterpret_cast<vst::VstEvent*>(&event));
    std::printf("effProcessEvents: %s\n", FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::Sysex(const Arguments& args) {
    long long delta = 0;
    std::vector<unsigned char> bytes;
    if (args.size() < 3 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, delta) || !ParseBytes(args, 2, bytes)) {
        return Fail("usage: sysex <delta> <byte>... (bytes in hex)");
    }
    vst::VstMidiSysexEvent event{};
    event.type = vst::kVstSysExType;
    event.byteSize = sizeof event;
    event.deltaFrames = static_cast<vst::VstInt32>(delta);
    event.dumpBytes = static_cast<vst::VstInt32>(bytes.size());
    // The dump points into bytes, which stays alive until SendEvent has returned.
    event.sysexDump = reinterpret_cast<char*>(bytes.data());
    const vst::VstIntPtr answer = SendEvent(*effect_, reinterpret_cast<vst::VstEvent*>(&event));
    std::printf("effProcessEvents: %s\n", FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::Process(const Arguments& args) {
    ProcessMode mode{};
    long long frames = 0;
    // The frame count may be anything from zero up to kMostFrames; CheckPassThrough's result
    // becomes the command's result.
    if (args.size() != 3 || !ParseProcessMode(args[1], mode) || !ParseInteger(args[2], 0, kMostFrames, frames)) {
        return Fail("usage: process <float|double|accumulate> <frames>");
    }
    return CheckPassThrough(*effect_, mode, static_cast<vst::VstInt32>(frames));
}

bool HostScript::BlockSize(const Arguments& args) {
    long long frames = 0;
    if (args.size() != 2 || !ParseInteger(args[1], 1, kMostFrames, frames)) return Fail("usage: block-size <frames>");
    // The host's stored block size is updated first, so a module that asks audioMasterGetBlockSize
    // during effSetBlockSize already gets the new value.
    host_.SetBlockSize(static_cast<vst::VstInt32>(frames));
    const vst::VstIntPtr answer = Dispatch(*effect_, vst::effSetBlockSize, 0, static_cast<vst::VstIntPtr>(frames));
    std::printf("effSetBlockSize %lld: %s\n", frames, FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::SampleRate(const Arguments& args) {
    double rate = 0.0;
    // Zero and negative rates are refused.
    if (args.size() != 2 || !ParseNumber(args[1], rate) || rate <= 0.0) return Fail("usage: sample-rate <hz>");
    host_.SetSampleRate(static_cast<float>(rate));
    const vst::VstIntPtr answer = Dispatch(*effect_, vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    std::printf("effSetSampleRate %g: %s\n", rate, FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::Mains(const Arguments& args) {
    long long on = 0;
    if (args.size() != 2 || !ParseInteger(args[1], 0, 1, on)) return Fail("usage: mains <0|1>");
    // on is limited to 0 or 1 and is passed in the value argument.
    const vst::VstIntPtr answer = Dispatch(*effect_, vst::effMainsChanged, 0, static_cast<vst::VstIntPtr>(on));
    std::printf("effMainsChanged %lld: %s\n", on, FormatAnswer(answer).c_str());
    return true;
}

bool HostScript::EditorChange(const Arguments& args) {
    long long index = 0;
    double normalized = 0.0;
    if (args.size() != 3 || !ParseInteger(args[1], INT32_MIN, INT32_MAX, index) || !ParseNumber(args[2], normalized)) {
        return Fail("usage: editor-change <index> <normalized>");
    }
    // The export is looked up on each use, and only a module that exports this symbol supports the
    // command.
    const auto change = reinterpret_cast<EditorChangeEntry>(module_.Find("MorvaneEditorChange"));
    if (change == nullptr) {
        return Fail("the module does not export MorvaneEditorChange (only the test build of the module does)");
    }
    // The normalized value is passed as a double, whereas set-param narrows it to float.
    change(effect_, static_cast<int>(index), normalized);
    std::printf("editor-change %lld %g: done\n", index, normalized);
    return true;
}
