/*
 * Prints a VST 2 effect's self-description in a fixed order. It starts with the AEffect record's
 * fields and which callbacks are set. Then come the dispatcher's answers for the name texts, the
 * numeric queries, a fixed list of canDo strings, the pin properties and the editor rectangle.
 * Each helper makes its own dispatcher calls and prints one line per answer through FormatAnswer,
 * so the output keeps one stable form. PrintEffectReport calls the helpers in sequence.
 */
#include "EffectReport.h"

#include "Dispatch.h"
#include "HostOutput.h"

#include <cstdio>
#include <cstring>

namespace {

// Texts are asked for with a buffer far larger than the interface documents, so a module that
// writes past the documented size is caught instead of corrupting memory.
constexpr std::size_t kTextBufferSize = 256;

void PrintRecord(const vst::AEffect& effect) {
    std::printf("magic: 0x%08X\n", static_cast<unsigned>(effect.magic));
    std::printf("numPrograms: %d\n", effect.numPrograms);
    std::printf("numParams: %d\n", effect.numParams);
    std::printf("numInputs: %d\n", effect.numInputs);
    std::printf("numOutputs: %d\n", effect.numOutputs);
    std::printf("flags: 0x%X\n", static_cast<unsigned>(effect.flags));
    std::printf("uniqueID: 0x%08X\n", static_cast<unsigned>(effect.uniqueID));
    std::printf("version: %d\n", effect.version);
    std::printf("ioRatio: %g\n", static_cast<double>(effect.ioRatio));
    std::printf("initialDelay: %d\n", effect.initialDelay);
    std::printf("callbacks: dispatcher=%s process=%s processReplacing=%s processDoubleReplacing=%s "
                "setParameter=%s getParameter=%s\n",
                effect.dispatcher ? "yes" : "no", effect.process ? "yes" : "no",
                effect.processReplacing ? "yes" : "no", effect.processDoubleReplacing ? "yes" : "no",
                effect.setParameter ? "yes" : "no", effect.getParameter ? "yes" : "no");
}

void PrintText(vst::AEffect& effect, const char* label, vst::VstInt32 opcode, std::size_t documentedSize) {
    char text[kTextBufferSize] = {};
    const vst::VstIntPtr answer = Dispatch(effect, opcode, 0, 0, text);
    // The buffer starts zeroed and the last byte is never counted. So even a module that fills all
    // 256 bytes without a terminator yields a bounded string.
    const std::size_t length = strnlen(text, sizeof text - 1);
    text[length] = '\0';
    std::printf("%s: \"%s\" (answer %s)\n", label, text, FormatAnswer(answer).c_str());
    // A length equal to documentedSize already means that the terminator fell outside the
    // documented buffer, which is why the test is >= rather than >.
    if (length >= documentedSize) {
        std::printf("%s: %zu characters, more than the %zu bytes the interface documents\n", label,
                    length, documentedSize);
    }
}

void PrintAnswer(vst::AEffect& effect, const char* label, vst::VstInt32 opcode) {
    std::printf("%s: %s\n", label, FormatAnswer(Dispatch(effect, opcode)).c_str());
}

void PrintCanDo(vst::AEffect& effect) {
    static const char* const kQuestions[] = {
        "receiveVstTimeInfo", "sendVstEvents",       "sendVstMidiEvent",      "receiveVstEvents",
        "receiveVstMidiEvent", "hasCockosExtensions", "hasCockosViewAsConfig", "bypass",
    };
    for (const char* question : kQuestions) {
        char text[64];
        // Each question is copied into a writable buffer, because the dispatcher's pointer
        // argument is non-const and the string literal is not handed over directly.
        std::snprintf(text, sizeof text, "%s", question);
        std::printf("canDo %s: %s\n", question, FormatAnswer(Dispatch(effect, vst::effCanDo, 0, 0, text)).c_str());
    }
}

void PrintPins(vst::AEffect& effect, const char* label, vst::VstInt32 opcode, vst::VstInt32 count) {
    // One index past the last pin, to see that the module refuses it.
    for (vst::VstInt32 index = 0; index <= count; ++index) {
        vst::VstPinProperties pin{};
        // A zero answer means the module has no such pin. For example, with two inputs, indices 0
        // and 1 print labels and index 2 should print none.
        if (Dispatch(effect, opcode, index, 0, &pin) == 0) {
            std::printf("%s pin %d: none\n", label, index);
            continue;
        }
        // Forces termination in case the module filled the whole label field.
        pin.label[sizeof pin.label - 1] = '\0';
        std::printf("%s pin %d: \"%s\" flags %d\n", label, index, pin.label, pin.flags);
    }
}

void PrintEditorRect(vst::AEffect& effect) {
    vst::ERect* rect = nullptr;
    // The address of a local pointer is passed, and the module stores its rectangle's address
    // there. The host only reads the rectangle.
    const vst::VstIntPtr answer = Dispatch(effect, vst::effEditGetRect, 0, 0, &rect);
    // Both checks are needed, because a module may answer nonzero and still leave the pointer
    // null.
    if (answer == 0 || rect == nullptr) {
        std::printf("editor rect: none\n");
        return;
    }
    std::printf("editor rect: %d,%d,%d,%d (top,left,bottom,right)\n", rect->top, rect->left,
                rect->bottom, rect->right);
}

}  // namespace

void PrintEffectReport(vst::AEffect& effect) {
    PrintRecord(effect);
    PrintText(effect, "effect name", vst::effGetEffectName, vst::kEffectNameSize);
    PrintText(effect, "vendor", vst::effGetVendorString, vst::kVendorTextSize);
    PrintText(effect, "product", vst::effGetProductString, vst::kProductTextSize);
    PrintText(effect, "program name", vst::effGetProgramName, vst::kProgramNameSize);
    PrintAnswer(effect, "vendor version", vst::effGetVendorVersion);
    PrintAnswer(effect, "VST version", vst::effGetVstVersion);
    PrintAnswer(effect, "plug category", vst::effGetPlugCategory);
    PrintAnswer(effect, "identify", vst::effIdentify);
    PrintAnswer(effect, "tail size", vst::effGetTailSize);
    PrintCanDo(effect);
    PrintPins(effect, "input", vst::effGetInputProperties, effect.numInputs);
    PrintPins(effect, "output", vst::effGetOutputProperties, effect.numOutputs);
    PrintEditorRect(effect);
}
