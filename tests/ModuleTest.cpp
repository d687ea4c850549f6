/*
 * Checks the instance as a host sees it, using the Instance helper from FakeHost.h. It covers the
 * fixed AEffect record, the dispatcher's answers to queries, and the text and pin descriptions. It
 * also covers how out-of-range indices, null pointers and non-finite values are refused. Parameter
 * changes from the host and from the editor are checked on both sides: the host's automation log
 * and the MIDI the instance sends. The last tests load the shipped and the test module with dlopen
 * to check their exported entry points, and build an instance with no host callback at all.
 */
#include "FakeHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <string>

using namespace vst;

namespace {

TEST(ModuleRecord, ReportsTheFixedConfiguration) {
    Instance instance;
    const AEffect& effect = *instance.effect;
    // The flags, unique ID and version are compared as whole numbers. The record declares no
    // parameters to the host, one program, and a stereo pair in and out.
    EXPECT_EQ(effect.magic, kEffectMagic);
    EXPECT_EQ(effect.numPrograms, 1);
    EXPECT_EQ(effect.numParams, 0);
    EXPECT_EQ(effect.numInputs, 2);
    EXPECT_EQ(effect.numOutputs, 2);
    EXPECT_EQ(effect.flags, 0x1019);
    EXPECT_EQ(effect.uniqueID, 0x49706566);
    EXPECT_EQ(effect.version, 10000);
    EXPECT_EQ(effect.ioRatio, 1.0f);
    EXPECT_EQ(effect.initialDelay, 0);
    EXPECT_EQ(effect.user, nullptr);
    EXPECT_NE(effect.object, nullptr);
    // The reserved tail of the record must be all zero bytes.
    const char zeros[sizeof effect.future] = {};
    EXPECT_EQ(std::memcmp(effect.future, zeros, sizeof zeros), 0);
}

TEST(ModuleDispatcher, AnswersTheFixedQueries) {
    Instance instance;
    const struct {
        VstInt32 opcode;
        VstIntPtr answer;
    } cases[] = {
        {effGetVstVersion, 2400},  {effGetVendorVersion, 10000}, {effIdentify, 0x4E764566},
        {effGetPlugCategory, 1},   {effGetTailSize, 0},          {effGetProgram, 0},
        {effCanBeAutomated, 1},    {effEditIdle, 0},             {effIdle, 0},
        {effEditOpen, 0},          {effGetVu, 0},                {effSetBypass, 0},
        {effStartProcess, 0},      {effGetParameterProperties, 0}, {128, 0},
    };
    // Each opcode is sent with no index, value or pointer. Opcode 128 lies past the defined ones
    // and answers 0, as does effEditOpen when it gets no window handle.
    for (const auto& c : cases) EXPECT_EQ(instance.Dispatch(c.opcode), c.answer) << c.opcode;
}

TEST(ModuleDispatcher, CopiesTextsCutToTheDocumentedSizes) {
    Instance instance;
    EXPECT_EQ(instance.Text(effGetEffectName), "Morvane Controller v1.0.0");
    EXPECT_EQ(instance.Text(effGetVendorString), "Brackenmoor");
    // The product string and the program name are empty, and so is a parameter label such as
    // parameter 12's.
    EXPECT_EQ(instance.Text(effGetProductString), "");
    EXPECT_EQ(instance.Text(effGetProgramName), "");
    EXPECT_EQ(instance.Text(effGetParamName, 12), "VCF - Frequency");
    EXPECT_EQ(instance.Text(effGetParamDisplay, 5), "Triangle");
    // Parameter 8 displays a plain number, while parameter 5 displays a list entry.
    EXPECT_EQ(instance.Text(effGetParamDisplay, 8), "0");
    EXPECT_EQ(instance.Text(effGetParamLabel, 12), "");
    // With no text pointer, the name query returns 0 instead of writing anything.
    EXPECT_EQ(instance.Dispatch(effGetEffectName), 0);
}

TEST(ModuleDispatcher, RefusesIndicesOutsideTheParametersAndNullPointers) {
    Instance instance;
    for (int index : {-1, 24, 1000}) {
        SCOPED_TRACE(index);
        for (VstInt32 opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName}) {
            // For an index outside 0 to 23, the 255 'x' characters must come back unchanged.
            EXPECT_EQ(instance.Text(opcode, index), std::string(255, 'x'));
        }
        EXPECT_EQ(instance.Dispatch(effString2Parameter, index, 0, const_cast<char*>("5")), 0);
        EXPECT_EQ(instance.effect->getParameter(instance.effect, index), 0.0f);
        instance.effect->setParameter(instance.effect, index, 0.5f);
        EXPECT_EQ(instance.Dispatch(effGetInputProperties, index, 0, nullptr), 0);
        // Vendor opcode 8 takes the parameter index in its value and answers 0 when that index is
        // out of range.
        EXPECT_EQ(instance.Dispatch(effVendorSpecific, 8, index), 0);
    }
    for (VstInt32 opcode : {effGetParamLabel, effGetParamDisplay, effGetParamName, effGetProgramName,
                            effSetProgramName, effEditGetRect, effGetChunk, effSetChunk,
                            effProcessEvents, effGetProgramNameIndexed, effGetInputProperties,
                            effGetOutputProperties, effGetEffectName, effGetVendorString,
                            effGetProductString, effCanDo, effGetMidiKeyName, effVendorSpecific}) {
        // Every opcode that writes or reads through its pointer answers 0 when the pointer is
        // null.
        EXPECT_EQ(instance.Dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    }
    // The speaker-arrangement calls answer 1 even with null pointers, just as they do with real
    // arrangements further down.
    EXPECT_EQ(instance.Dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 1);
    EXPECT_EQ(instance.Dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 1);
}

TEST(ModuleDispatcher, AnswersCapabilityQueriesExactly) {
    Instance instance;
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstTimeInfo", 1},      {"sendVstEvents", 1},
        {"sendVstMidiEvent", 1},        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},     {"hasCockosExtensions", 0xBEEF0000},
        {"hasCockosViewAsConfig", 0xBEEF0000}, {"bypass", 0},
        {"ReceiveVstEvents", 0},        {"", 0},
    };
    for (const auto& c : cases) {
        // Texts match case-sensitively. "ReceiveVstEvents" differs only in its first letter and
        // gets 0, as does the empty text.
        EXPECT_EQ(instance.Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    }
}

TEST(ModuleDispatcher, DescribesItsPins) {
    Instance instance;
    const struct {
        VstInt32 opcode;
        int index;
        const char* label;
        int flags;
    } cases[] = {{effGetInputProperties, 0, "Input 1", 3},
                 {effGetInputProperties, 1, "Input 2", 1},
                 {effGetOutputProperties, 0, "Output 1", 3},
                 {effGetOutputProperties, 1, "Output 2", 1}};
    for (const auto& c : cases) {
        VstPinProperties pin{};
        // This field is preset to a value the instance has no reason to write, so any overwrite of
        // the host's own field is caught.
        pin.arrangementType = 77;
        ASSERT_EQ(instance.Dispatch(c.opcode, c.index, 0, &pin), 1);
        EXPECT_STREQ(pin.label, c.label);
        EXPECT_EQ(pin.flags, c.flags);
        EXPECT_EQ(pin.arrangementType, 77);  // left as the host filled it
    }
    VstPinProperties pin{};
    // Only pins 0 and 1 exist; index 2 answers 0.
    EXPECT_EQ(instance.Dispatch(effGetInputProperties, 2, 0, &pin), 0);
}

TEST(ModuleDispatcher, GivesTheEditorRectangleBeforeAnyWindowExists) {
    Instance instance;
    ERect* rect = nullptr;
    // The pointer argument is the address of an ERect pointer, which the call fills in. The
    // rectangle is 400x362, the editor's open size, and no window is made to get it.
    ASSERT_EQ(instance.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 362);
    EXPECT_EQ(rect->right, 400);
}

TEST(ModuleDispatcher, StringToParameterTakesListTextsAndNumbers) {
    Instance instance;
    EXPECT_EQ(instance.Dispatch(effString2Parameter, 5, 0, const_cast<char*>("Saw +")), 1);
    EXPECT_EQ(instance.Text(effGetParamDisplay, 5), "Saw +");
    // List texts must match exactly, so "saw +" in lower case is refused with 0.
    EXPECT_EQ(instance.Dispatch(effString2Parameter, 5, 0, const_cast<char*>("saw +")), 0);
    EXPECT_EQ(instance.Dispatch(effString2Parameter, 12, 0, const_cast<char*>("300 Hz")), 1);
    // A number followed by other text still parses. 300 lies above the range and displays as 127.
    EXPECT_EQ(instance.Text(effGetParamDisplay, 12), "127");
    EXPECT_EQ(instance.Dispatch(effString2Parameter, 12, 0, const_cast<char*>("nan")), 1);
    // "nan" is accepted but displays as 1, the same as -3 does in the parameter test.
    EXPECT_EQ(instance.Text(effGetParamDisplay, 12), "1");
    EXPECT_EQ(instance.Dispatch(effString2Parameter, 12, 0, nullptr), 1);
    // None of these conversions sends any MIDI.
    EXPECT_TRUE(instance.host.midiOut.empty());
}

TEST(ModuleDispatcher, VendorSpecificFormatsNormalizedValues) {
    Instance instance;
    char text[64] = "untouched";
    // Vendor opcode 7 formats the normalized value in opt for the parameter whose index is in
    // value. 0.5 of 0 to 127 is 63.5, which is shown as 64, and the call answers 0xBEEF.
    EXPECT_EQ(instance.Dispatch(effVendorSpecific, 7, 12, text, 0.5f), 0xBEEF);
    EXPECT_STREQ(text, "64");
    std::strcpy(text, "untouched");
    EXPECT_EQ(instance.Dispatch(effVendorSpecific, 7, -1, text, 0.5f), 0xBEEF);
    // A bad parameter index still answers 0xBEEF but leaves the text untouched.
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(instance.Dispatch(effVendorSpecific, 8, 12), 0xBEEF);
    // Opcode 9 is not handled and answers 0.
    EXPECT_EQ(instance.Dispatch(effVendorSpecific, 9, 12), 0);
}

TEST(ModuleParameters, HostValuesAreNormalizedRoundedAndGuarded) {
    Instance instance;
    AEffect* effect = instance.effect;
    // Parameter 12 starts at the top of its range.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 12), 1.0f);
    effect->setParameter(effect, 12, 0.5f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 12), 0.5f);
    for (float hostile : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        effect->setParameter(effect, 12, hostile);
        // NaN and infinity leave the last finite value, 0.5, in place.
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 12), 0.5f);
    }
    effect->setParameter(effect, 12, -3.0f);
    // -3 is clamped to the bottom of the range, which displays as 1.
    EXPECT_EQ(instance.Text(effGetParamDisplay, 12), "1");
    // Values the host sets are not reported back to it as automation.
    EXPECT_TRUE(instance.host.automations.empty());
}

// The full name does not fit the 32 bytes a host gives (31 characters and the zero): the
// short name is answered whole instead of the full one cut mid-word, and nothing is written
// past the 32 bytes.
TEST(ModuleDispatcher, AnswersTheShortNameWhenTheFullOneDoesNotFit) {
    Instance instance;
    char name[64];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(instance.Dispatch(effGetEffectName, 0, 0, name), 1);
    // Bytes 0 to 25 must hold the short name and its terminating zero; the comparison includes the
    // zero.
    EXPECT_EQ(std::string(name, 26), std::string("Morvane Controller v1.0.0\0", 26));
    // Bytes 32 to 63 must keep their 'x' filler, so the write stopped within 32 bytes even though
    // the buffer holds 64.
    EXPECT_EQ(std::string(name + 32, 32), std::string(32, 'x'));
    // The full name would fit this 64-byte buffer, so answering the short name follows from the
    // 32-byte limit and not from the buffer's size.
    EXPECT_LT(std::strlen(MorvaneController::kPluginName) + 1, sizeof name);
    EXPECT_GT(std::strlen(MorvaneController::kPluginName), 31u);
}

// The module announces no parameters, so the host hears of none of the editor's changes: a
// host that trusts the index would read past its arrays. The MIDI is as before.
TEST(ModuleHost, EditorChangesAreNotReportedForParametersTheHostWasNotToldOf) {
    Instance instance;
    ASSERT_EQ(instance.effect->numParams, 0);
    instance.EditorChange(12, 0.5);
    for (int index = 0; index < 24; ++index) instance.EditorChange(index, 0.25);
    EXPECT_TRUE(instance.host.automations.empty()) << "first index: " << instance.host.automations[0].index;
    ASSERT_FALSE(instance.host.midiOut.empty());
    // 0.5 on parameter 12 goes out as CC 0x30 with data 0x40: half of 127 is 63.5, which is sent
    // as 64.
    EXPECT_EQ(instance.host.midiOut[0], Bytes(0xB0, 0x30, 0x40));
}

// Positions that are no number change nothing (NaN used to send a data byte of 0x83); others
// are clamped to 0..1.
TEST(ModuleHost, EditorChangeEntryClampsWhatItTakes) {
    Instance instance;
    for (double hostile : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
        // Positions that are not finite send nothing at all.
        instance.EditorChange(12, hostile);
    }
    EXPECT_TRUE(instance.host.midiOut.empty());
    instance.EditorChange(12, -3.0);
    instance.EditorChange(12, 7.5);
    // -3 and 7.5 are clamped to the two ends of the range. The bottom goes out as data byte 1, not
    // 0, and the top as 127.
    EXPECT_EQ(instance.host.midiOut, (std::vector<std::vector<unsigned char>>{
                                         Bytes(0xB0, 0x30, 0x01), Bytes(0xB0, 0x30, 0x7F)}));
}

TEST(ModuleHost, IdentifiesTheHostOnceByProductText) {
    const struct {
        const char* product;
        VstIntPtr vendorVersion;
        int code;
        int version;
    } cases[] = {{"REAPER", 10203, 1, 0x010203},
                 {"Cubase Live", 0, 3, 0},
                 {"Ardour", 70300, 28, 0x070300},
                 {"Unknown Host", 1, 0, 1},
                 {"", 12345, 0, 0}};
    // Each row gets a fresh instance, and effOpen is sent twice to check that the product text is
    // asked for only once. A vendor version of 10203 is read as 1.02.03 and becomes 0x010203, and
    // 70300 becomes 0x070300. A product text not in the table gets code 0, and the empty text gets
    // version 0 whatever vendor version is given.
    for (const auto& c : cases) {
        Instance instance;
        instance.host.productText = c.product;
        instance.host.vendorVersion = c.vendorVersion;
        instance.Dispatch(effOpen);
        instance.Dispatch(effOpen);
        IEffectVST* base = &instance.Controller();
        EXPECT_EQ(base->HostCode(), c.code) << c.product;
        EXPECT_EQ(base->HostVersion(), c.version) << c.product;
        EXPECT_EQ(instance.host.productStringCalls, 1);
    }
}

TEST(ModuleHost, SpeakerArrangementsDisconnectChannelsButKeepTheirOwn) {
    Instance instance;
    VstSpeakerArrangement mono{};
    mono.numChannels = 1;
    // A mono arrangement is accepted with 1, yet the instance keeps reporting stereo on both
    // sides.
    EXPECT_EQ(instance.Dispatch(effSetSpeakerArrangement, 0, VstIntPtr(&mono), nullptr), 1);
    VstSpeakerArrangement* inputs = nullptr;
    VstSpeakerArrangement* outputs = nullptr;
    EXPECT_EQ(instance.Dispatch(effGetSpeakerArrangement, 0, VstIntPtr(&inputs), &outputs), 1);
    ASSERT_NE(inputs, nullptr);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(inputs->numChannels, 2);
    EXPECT_EQ(inputs->type, kSpeakerArrStereo);
    EXPECT_EQ(outputs->numChannels, 2);

    // Input 2 now reads its own scratch buffer (silence), not the host's memory.
    float left[4] = {1, 2, 3, 4}, right[4] = {5, 6, 7, 8}, out1[4] = {}, out2[4] = {};
    float* in[] = {left, right};
    float* out[] = {out1, out2};
    instance.effect->processReplacing(instance.effect, in, out, 4);
    // Output 1 carries the left input through, ending at 4.
    EXPECT_EQ(out1[3], 4.0f);
    // Output 2 is silent, because input 2 no longer reads the host's right buffer.
    EXPECT_EQ(out2[3], 0.0f);

    VstSpeakerArrangement hostile{};
    hostile.numChannels = -5;
    // A negative channel count is also answered with 1.
    EXPECT_EQ(instance.Dispatch(effSetSpeakerArrangement, 0, VstIntPtr(&hostile), &hostile), 1);
}

TEST(ModuleEntry, BothExportsMakeInstances) {
    void* module = dlopen(MORVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // Both exported names must build an instance with the same ID. Each instance is closed before
    // the module is unloaded.
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto entry = reinterpret_cast<AEffect* (*)(HostCallback)>(dlsym(module, name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(&FakeHost::Callback);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->uniqueID, 0x49706566);
        EXPECT_EQ(effect->numPrograms, 1);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    }
    dlclose(module);
}

// The module users install exports the two entry points and no test entry; the test build
// has the test entries too.
TEST(ModuleEntry, TestEntriesAreOnlyInTheTestBuild) {
    void* shipped = dlopen(MORVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(shipped, nullptr) << dlerror();
    // The shipped module must export neither test entry, while the test module must export both.
    EXPECT_EQ(dlsym(shipped, "MorvaneEditorChange"), nullptr);
    EXPECT_EQ(dlsym(shipped, "MorvaneEditorScript"), nullptr);
    EXPECT_NE(dlsym(shipped, "VSTPluginMain"), nullptr);
    dlclose(shipped);
    void* test = dlopen(MORVANE_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(test, nullptr) << dlerror();
    EXPECT_NE(dlsym(test, "MorvaneEditorChange"), nullptr);
    EXPECT_NE(dlsym(test, "MorvaneEditorScript"), nullptr);
    dlclose(test);
}

TEST(ModuleEntry, NullHostCallbackMakesAQuietInstance) {
    // With no host callback, the instance is opened, given an editor change and a processing call,
    // then closed. The only check beyond the non-null instance is that none of these calls
    // crashes.
    AEffect* lonely = CreateMorvaneEffect(nullptr);
    ASSERT_NE(lonely, nullptr);
    lonely->dispatcher(lonely, effOpen, 0, 0, nullptr, 0);
    MakeEditorChange(lonely, 12, 0.2);
    float left[8] = {}, right[8] = {};
    float* channels[] = {left, right};
    lonely->processReplacing(lonely, channels, channels, 8);
    lonely->dispatcher(lonely, effClose, 0, 0, nullptr, 0);
}

}  // namespace
