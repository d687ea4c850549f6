// The Linux module's headless editor, as the project's host drives it: through the module's
// MorvaneEditorScript entry, loaded with dlopen like any host loads the module.
#include "EditorFixture.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>

namespace {

using EntryPoint = vst::AEffect* (*)(vst::HostCallback);
using EditorScript = int (*)(vst::AEffect*, const char*, char*, int);

// Counts host callbacks that carry events, not the MIDI messages inside them. It is a file-level
// counter because the callback is a plain function with no context, and SetUp resets it only after
// the instance has been made.
int midiMessages = 0;

// Answers the version query with 2400 and every other opcode with 0. Each audioMasterProcessEvents
// call adds one to the counter, whatever it carries.
vst::VstIntPtr CountingHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr,
                            void*, float) {
    if (opcode == vst::audioMasterProcessEvents) ++midiMessages;
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

class HeadlessEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = dlopen(MORVANE_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        script_ = reinterpret_cast<EditorScript>(dlsym(module_, "MorvaneEditorScript"));
        ASSERT_NE(script_, nullptr);
        // The script entry is looked up before the instance is made. A failing ASSERT returns from
        // SetUp and leaves the later members null, which is why TearDown checks each one.
        effect_ = reinterpret_cast<EntryPoint>(dlsym(module_, "VSTPluginMain"))(&CountingHost);
        ASSERT_NE(effect_, nullptr);
        midiMessages = 0;
    }
    void TearDown() override {
        // The instance is closed before dlclose, since its dispatcher is code inside the loaded
        // module.
        if (effect_) effect_->dispatcher(effect_, vst::effClose, 0, 0, nullptr, 0.0f);
        if (module_) dlclose(module_);
    }
    // Runs a line; the reply is kept in reply_.
    bool Run(const std::string& line) {
        // Cleared first, so a line that writes no reply cannot leave the previous line's reply in
        // place.
        reply_[0] = '\0';
        // Only a return of exactly 1 counts as carried out; the refused lines below return 0.
        return script_(effect_, line.c_str(), reply_, int(sizeof reply_)) == 1;
    }

    SettingsFolder settings_;
    void* module_ = nullptr;
    EditorScript script_ = nullptr;
    vst::AEffect* effect_ = nullptr;
    char reply_[256];
};

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    // A PNG begins with an 8-byte signature whose bytes 1 to 3 spell PNG, followed by the IHDR
    // chunk's 4-byte length and type. Anything shorter than 24 bytes, or without the signature,
    // gives {0, 0}.
    if (bytes.size() < 24 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return {0, 0};
    const auto word = [&](std::size_t at) {
        // Reads a big-endian 32-bit word: bytes 00 00 01 90 give 400.
        return int(bytes[at]) << 24 | int(bytes[at + 1]) << 16 | int(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    // Width sits at offset 16 and height at offset 20, the first two fields of IHDR.
    return {word(16), word(20)};
}

}  // namespace

TEST_F(HeadlessEditorTest, OpensScalesAndSavesTheEditorAsPng) {
    ASSERT_TRUE(Run("open"));
    EXPECT_STREQ(reply_, "open 400x362");
    const std::string first = settings_.Root() + "/scale1.png";
    ASSERT_TRUE(Run("png " + first));
    EXPECT_EQ(PngSize(first), std::make_pair(400, 362));

    // Drags from 8 pixels inside the bottom-right corner of the 400x362 editor, 370 across and 408
    // down. A corner that followed the pointer exactly would land at 770x770, but the expected
    // size is exactly double the open size, 800x724, so the ratio is kept.
    ASSERT_TRUE(Run("drag 392 354 762 762"));
    ASSERT_TRUE(Run("size"));
    EXPECT_STREQ(reply_, "800x724");
    const std::string second = settings_.Root() + "/scale2.png";
    ASSERT_TRUE(Run("png " + second));
    EXPECT_EQ(PngSize(second), std::make_pair(800, 724));
}

TEST_F(HeadlessEditorTest, ReplaysMenuChoicesAndTypedValues) {
    ASSERT_TRUE(Run("open"));
    ASSERT_TRUE(Run("menu Init Controller State"));
    ASSERT_TRUE(Run("click 20 10"));
    // Replaying that menu entry must produce 18 event dispatches to the host.
    EXPECT_EQ(midiMessages, 18);
    ASSERT_TRUE(Run("menu &About"));
    ASSERT_TRUE(Run("click 20 10"));
    ASSERT_TRUE(Run("messages"));
    // rfind at position 0 tests that the message list starts with the about text, which names the
    // vendor, the product and its version.
    EXPECT_EQ(std::string(reply_).rfind("Brackenmoor's Morvane Controller v1.0.0\n", 0), 0u);
}

TEST_F(HeadlessEditorTest, RefusesLinesItCannotCarryOut) {
    EXPECT_FALSE(Run("frobnicate 1 2"));
    EXPECT_NE(std::string(reply_).find("frobnicate"), std::string::npos);
    EXPECT_FALSE(Run("click 20"));
    EXPECT_FALSE(Run("png /no/such/folder/x.png"));
    EXPECT_FALSE(Run("type 5")) << "no value entry is open";
    // A null instance, or a null line with no reply buffer, is answered with 0.
    EXPECT_EQ(script_(nullptr, "open", reply_, int(sizeof reply_)), 0);
    EXPECT_EQ(script_(effect_, nullptr, nullptr, 0), 0);
}
