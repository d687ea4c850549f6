// What real hosts do that the interface does not ask for: questions before effOpen, a second
// instance left behind without effClose, old answers to audioMasterVersion. The module must
// answer, and every instance made afterwards must still work.
#include "FakeHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vst;

namespace {

constexpr VstIntPtr kIdentifyAnswer = 0x4E764566;  // 'NvEf'

// An editor change reaches the host and audio passes through: the signs of a working
// instance. The change goes out at once, or with the processing call in hosts that take
// events only then.
void ExpectWorking(Instance& instance) {
    instance.host.midiOut.clear();
    instance.EditorChange(12, 0.0);
    instance.EditorChange(12, 1.0);

    constexpr int kFrames = 256;
    float left[kFrames], right[kFrames], out1[kFrames] = {}, out2[kFrames] = {};
    for (int n = 0; n < kFrames; ++n) {
        left[n] = 0.01f * float(n);
        right[n] = -0.02f * float(n);
    }
    float* inputs[] = {left, right};
    float* outputs[] = {out1, out2};
    instance.effect->processReplacing(instance.effect, inputs, outputs, kFrames);
    for (int n = 0; n < kFrames; ++n) {
        ASSERT_EQ(out1[n], left[n]);
        ASSERT_EQ(out2[n], right[n]);
    }
    ASSERT_FALSE(instance.host.midiOut.empty());
    EXPECT_EQ(instance.host.midiOut.back(), Bytes(0xB0, 48, 127));
}

// The questions qtractor, and other hosts, ask before they open an instance.
void AskBeforeOpening(Instance& instance) {
    EXPECT_EQ(instance.Dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(instance.Dispatch(effIdentify), kIdentifyAnswer);
    EXPECT_EQ(instance.Dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000.0f), 0);
    EXPECT_EQ(instance.Text(effGetVendorString), "Brackenmoor");
}

void Open(Instance& instance, const char* product, VstIntPtr versionAnswer) {
    instance.host.productText = product;
    instance.host.versionAnswer = versionAnswer;
    instance.Dispatch(effOpen);
    instance.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    instance.Dispatch(effSetBlockSize, 0, 1024);
    instance.Dispatch(effMainsChanged, 0, 1);
}

TEST(RealHostHabits, QuestionsBeforeOpenAnAbandonedInstanceAndOldVersionAnswers) {
    struct Case {
        const char* product;
        VstIntPtr versionAnswer;
    };
    const Case cases[] = {{"Qtractor", 2}, {"MusE", 2300}, {"Ardour", 2400}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        auto first = std::make_unique<Instance>();
        ASSERT_NE(first->effect, nullptr);
        AskBeforeOpening(*first);
        Open(*first, c.product, c.versionAnswer);
        ExpectWorking(*first);

        // A second instance, asked about and opened, then left without effClose while the
        // host goes on with new instances.
        auto abandoned = std::make_unique<Instance>();
        ASSERT_NE(abandoned->effect, nullptr);
        AskBeforeOpening(*abandoned);
        Open(*abandoned, c.product, c.versionAnswer);

        for (int i = 0; i < 3; ++i) {
            Instance later;
            ASSERT_NE(later.effect, nullptr);
            AskBeforeOpening(later);
            Open(later, c.product, c.versionAnswer);
            ExpectWorking(later);
        }
        ExpectWorking(*first);
        first.reset();
        Instance last;
        Open(last, c.product, c.versionAnswer);
        ExpectWorking(last);
        // The host never closes it; the test does, after the scenario, so that the leak
        // checker of the sanitizer run sees no leak of the test's own making.
        abandoned.reset();
    }
}

}  // namespace
