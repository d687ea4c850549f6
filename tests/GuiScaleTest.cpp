// GUI scaling: the settings file GuiScale.ini, the corner handle, the scale applied when the
// editor opens, and the layout values a state chunk carries.
#include "EditorFixture.h"

#include "graphics/IGuiResize.h"
#include "graphics/IniSettingsFile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <thread>

namespace {

std::filesystem::perms Umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return std::filesystem::perms(mask);
}

constexpr const char* kStandardFile = "[gui]\nguiscale=1\n";

class GuiScaleTest : public EditorTest {
protected:
    IGuiResize& Resize() { return *Graphics().GuiResize(); }
    std::pair<int, int> EditorSize() { return {Graphics().Width(), Graphics().Height()}; }
    std::pair<int, int> EditorRect() {
        vst::ERect* rect = nullptr;
        Plugin().Dispatch(vst::effEditGetRect, 0, 0, &rect);
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    // Presses on the corner handle wherever it is now and drags the pointer to (x, y).
    void DragHandleTo(int x, int y) {
        const IBounds handle = Resize().Bounds();
        Window().Press(handle.right - 4, handle.bottom - 4);
        Window().Move(x, y, platform::ScriptedWindowServices::Left());
        Window().Release(x, y);
    }
    std::vector<double> ChunkLayoutValues() {
        void* data = nullptr;
        const auto size = Plugin().Dispatch(vst::effGetChunk, 1, 0, &data);
        EXPECT_EQ(size, 76);
        std::vector<double> values(7);
        std::memcpy(values.data(), static_cast<const char*>(data) + 20, 7 * sizeof(double));
        return values;
    }
};

}  // namespace

TEST_F(GuiScaleTest, FirstUseMakesTheFoldersAndStoresScaleOne) {
    ASSERT_FALSE(std::filesystem::exists(settings_.Root() + "/Brackenmoor"));
    MakeInstance();
    EXPECT_EQ(settings_.ReadGuiScaleFile(), kStandardFile);
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(400, 362));
    EXPECT_TRUE(Host().sizeRequests.empty());
    EXPECT_EQ(Window().TimerPeriod(), 8) << "frame rate 120";
}

TEST_F(GuiScaleTest, StoredScaleIsAppliedWhenTheEditorOpens) {
    MakeInstance("[gui]\nguiscale=1.5\n");
    EXPECT_EQ(EditorRect(), std::make_pair(400, 362)) << "nothing is resized before the open";
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(600, 543));
    EXPECT_EQ(EditorRect(), std::make_pair(600, 543));
    EXPECT_EQ(Host().sizeRequests, (std::vector<std::pair<int, int>>{{600, 543}}));
    EXPECT_EQ(Window().WindowPlacement(), (IBounds{0, 0, 600, 543}));
    EXPECT_EQ(Row(kVcfFrequency).Bounds(), (IBounds{15, 280, 652, 303}));
}

// The open reads the file without the scale range; the first drag brings it back.
TEST_F(GuiScaleTest, StoredThreeOpensAtThreeUntilTheFirstDrag) {
    MakeInstance("[gui]\nguiscale=3\n");
    EXPECT_EQ(Resize().Scale(), 2.5);
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(1200, 1086));
    DragHandleTo(1190, 1080);
    EXPECT_EQ(EditorSize(), std::make_pair(1000, 905));
    EXPECT_EQ(settings_.ReadGuiScaleFile(), "[gui]\nguiscale=2.5\n");
}

struct DragCase {
    int x;
    int y;
    int width;
    int height;
    const char* stored;
};

class HandleDragTest : public GuiScaleTest, public ::testing::WithParamInterface<DragCase> {};

// The scale is (x + y) / 762 of the pointer's position, kept within 0.7 and 2.5.
TEST_P(HandleDragTest, WindowFollowsThePointerDiagonally) {
    MakeInstance();
    OpenEditor();
    DragHandleTo(GetParam().x, GetParam().y);
    EXPECT_EQ(EditorSize(), std::make_pair(GetParam().width, GetParam().height));
    EXPECT_EQ(Host().sizeRequests.empty(), GetParam().width == 400);
    EXPECT_EQ(settings_.ReadGuiScaleFile(), std::string("[gui]\nguiscale=") + GetParam().stored + "\n");
    const IBounds handle = Resize().Bounds();
    EXPECT_EQ(handle.right, GetParam().width);
    EXPECT_EQ(handle.bottom, GetParam().height);
    EXPECT_EQ(handle.Width(), handle.Height());
    EXPECT_GE(handle.Width(), 16);
}

INSTANTIATE_TEST_SUITE_P(Positions, HandleDragTest,
                         ::testing::Values(DragCase{381, 381, 400, 362, "1"},
                                           DragCase{762, 762, 800, 724, "2"},
                                           DragCase{3000, 3000, 1000, 905, "2.5"},
                                           DragCase{100, 100, 280, 253, "0.7"}),
                         [](const auto& info) {
                             return "To" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

TEST_F(GuiScaleTest, DoubleClickOnTheHandleResetsToOne) {
    MakeInstance("[gui]\nguiscale=2\n");
    OpenEditor();
    ASSERT_EQ(EditorSize(), std::make_pair(800, 724));
    EXPECT_EQ(Resize().Bounds(), (IBounds{768, 692, 800, 724}));
    Window().DoubleClick(790, 715);
    EXPECT_EQ(EditorSize(), std::make_pair(400, 362));
    EXPECT_EQ(settings_.ReadGuiScaleFile(), kStandardFile);
    EXPECT_EQ(Host().sizeRequests.back(), std::make_pair(400, 362));
}

TEST_F(GuiScaleTest, HandleShowsTheResizeCursorWhileHoveredOrPressed) {
    MakeInstance();
    OpenEditor();
    Window().Move(392, 354);
    EXPECT_EQ(Window().Cursor(), platform::CursorShape::kResizeDiagonal);
    Window().Move(200, 200);
    EXPECT_EQ(Window().Cursor(), platform::CursorShape::kArrow);
    Window().Press(392, 354);
    EXPECT_EQ(Window().Cursor(), platform::CursorShape::kResizeDiagonal);
    Window().Release(392, 354);
    EXPECT_EQ(Window().Cursor(), platform::CursorShape::kArrow);
}

struct FileCase {
    const char* name;
    const char* before;
    double scale;        // after construction
    const char* after;   // the file after construction
};

class SettingsFileTest : public GuiScaleTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, IsReadAndMendedAtConstruction) {
    MakeInstance(GetParam().before);
    EXPECT_DOUBLE_EQ(Resize().Scale(), GetParam().scale);
    EXPECT_EQ(settings_.ReadGuiScaleFile(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileTest,
    ::testing::Values(
        FileCase{"OtherSection", "[other]\nguiscale=2\n", 1.0,
                 "[other]\nguiscale=2\n[gui]\nguiscale=1\n"},
        FileCase{"KeyAnywhereInTheLine", "[gui]\nxguiscale=2\n", 2.0, "[gui]\nxguiscale=2\n"},
        FileCase{"CarriageReturnsStay", "[gui]\r\nguiscale=1.5\r\n", 1.5,
                 "[gui]\r\nguiscale=1.5\r\n"},
        FileCase{"NoSectionIsEmptied", "guiscale=2\n", 1.0, kStandardFile},
        FileCase{"NegativeIsReplaced", "[gui]\nguiscale=-2\n", 1.0, kStandardFile},
        FileCase{"TextReadsAsZeroAndIsClamped", "[gui]\nguiscale=big\n", 0.7,
                 "[gui]\nguiscale=big\n"},
        FileCase{"KeyInsertedAfterTheSectionsLastLine", "[gui]\nother=1\n[next]\nx=2\n", 1.0,
                 "[gui]\nother=1\nguiscale=1\n[next]\nx=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file changed after construction: a missing, zero or negative scale is not applied
// when the editor opens; the editor keeps the scale it has.
TEST_F(GuiScaleTest, UnusableScaleAtOpenKeepsTheScaleTheEditorHas) {
    for (const char* changed : {"", "[gui]\nguiscale=0\n", "[gui]\nguiscale=-1\n", "[gui]\nguiscale=junk\n",
                                "[gui]\nguiscale=1e300\n"}) {
        MakeInstance("[gui]\nguiscale=1.5\n");
        if (*changed) {
            settings_.WriteGuiScaleFile(changed);
        } else {
            std::filesystem::remove(settings_.GuiScalePath());
        }
        OpenEditor();
        EXPECT_EQ(EditorSize(), std::make_pair(600, 543)) << changed;
        EXPECT_EQ(Resize().Scale(), 1.5) << changed;
        instance_.reset();
    }
}

// Another instance changed the scale: this editor takes it at its next open.
TEST_F(GuiScaleTest, ReopenTakesAScaleChangedElsewhere) {
    MakeInstance();
    OpenEditor();
    CloseEditor();
    settings_.WriteGuiScaleFile("[gui]\nguiscale=2\n");
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(800, 724));
}

TEST(IniSettingsFileFormat, PrintsNumbersAsAStreamDoes) {
    EXPECT_EQ(IniSettingsFile::FormatNumber(1), "1");
    EXPECT_EQ(IniSettingsFile::FormatNumber(0.7), "0.7");
    EXPECT_EQ(IniSettingsFile::FormatNumber(1.5), "1.5");
    EXPECT_EQ(IniSettingsFile::FormatNumber(2.5), "2.5");
    EXPECT_EQ(IniSettingsFile::FormatNumber(1.2345678), "1.23457");
}

// Each write replaces the whole file at once: a reader sees the old or the new file, never
// a part, and no temporary file is left behind.
TEST(IniSettingsFileFormat, ReadersNeverSeeAHalfWrittenFile) {
    SettingsFolder folder;
    const std::string path = folder.Root() + "/GuiScale.ini";
    IniSettingsFile writer(path);
    writer.Set("gui", "guiscale", 1);
    std::atomic<bool> done{false};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        IniSettingsFile file(path);
        for (int i = 0; i < 2000 && !done; ++i) {
            const double value = file.Get("gui", "guiscale", -1);
            if (value != 1.25 && value != 2.5 && value != 1) ++partial;
        }
    });
    for (int i = 0; i < 150; ++i) writer.Set("gui", "guiscale", i % 2 ? 1.25 : 2.5);
    done = true;
    reader.join();
    EXPECT_EQ(partial.load(), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1);
}

// ---- Layout values in the state chunk ----

TEST_F(GuiScaleTest, ChunkCarriesTheSevenLayoutValuesNotSetUntilAScaleIsApplied) {
    MakeInstance();
    void* data = nullptr;
    ASSERT_EQ(Plugin().Dispatch(vst::effGetChunk, 1, 0, &data), 76);
    const unsigned char header[] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(data, header, sizeof header), 0);
    EXPECT_EQ(ChunkLayoutValues(), std::vector<double>(7, -1.0));
    EXPECT_EQ(Plugin().Dispatch(vst::effGetChunk, 0, 0, &data), 8);

    OpenEditor();
    DragHandleTo(762, 762);
    EXPECT_EQ(ChunkLayoutValues(), (std::vector<double>{0, 400, 362, 0, 1000000, 0, 1000000}));
}

TEST_F(GuiScaleTest, ChunkFedBackChangesNoParameterAndSendsNothing) {
    MakeInstance();
    OpenEditor();
    DragHandleTo(762, 762);
    void* data = nullptr;
    ASSERT_EQ(Plugin().Dispatch(vst::effGetChunk, 1, 0, &data), 76);
    const std::vector<unsigned char> chunk(static_cast<unsigned char*>(data),
                                           static_cast<unsigned char*>(data) + 76);
    Host().midiOut.clear();
    EXPECT_EQ(Plugin().Dispatch(vst::effSetChunk, 1, 76, const_cast<unsigned char*>(chunk.data())), 1);
    EXPECT_TRUE(Host().midiOut.empty());
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127);
    EXPECT_EQ(ChunkLayoutValues(), (std::vector<double>{0, 400, 362, 0, 1000000, 0, 1000000}));
}

// Layout values restored before the first open are taken over then, and only then. A view
// index beyond the one view selects it; a design size no window could take is ignored.
TEST_F(GuiScaleTest, RestoredLayoutValuesApplyAtTheFirstOpenOnly) {
    const auto chunkWith = [](double viewIndex, double designWidth) {
        std::vector<unsigned char> chunk(76);
        const std::int32_t counts[] = {0x70666674, 0x00010000, 0, 0, 7};
        std::memcpy(chunk.data(), counts, sizeof counts);
        const double values[7] = {viewIndex, designWidth, -1, -1, -1, -1, -1};
        std::memcpy(chunk.data() + 20, values, sizeof values);
        return chunk;
    };
    MakeInstance();
    auto chunk = chunkWith(3, 500);
    ASSERT_EQ(Plugin().Dispatch(vst::effSetChunk, 1, 76, chunk.data()), 1);
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(500, 362));
    CloseEditor();
    chunk = chunkWith(0, 300);
    ASSERT_EQ(Plugin().Dispatch(vst::effSetChunk, 1, 76, chunk.data()), 1);
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(500, 362));

    instance_.reset();
    MakeInstance();
    chunk = chunkWith(0, 1000000);
    ASSERT_EQ(Plugin().Dispatch(vst::effSetChunk, 1, 76, chunk.data()), 1);
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(400, 362));
}

// An editor served by a thread of its own (the X11 window) drags the handle there; the host
// hears of the size on its own thread, at its next effEditIdle, once, with the last size.
TEST_F(GuiScaleTest, SizeAskedForOnAnEditorThreadWaitsForTheHostsIdle) {
    MakeInstance();
    OpenEditor();
    std::thread editorThread([this] {
        LockGuard guard(Plugin().Controller().Lock());
        DragHandleTo(550, 550);
        DragHandleTo(600, 543);
    });
    editorThread.join();
    EXPECT_EQ(EditorSize(), std::make_pair(600, 543));
    EXPECT_EQ(EditorRect(), std::make_pair(600, 543)) << "effEditGetRect knows at once";
    EXPECT_TRUE(Host().sizeRequests.empty());
    EXPECT_EQ(Plugin().Dispatch(vst::effEditIdle), 0);
    EXPECT_EQ(Host().sizeRequests, (std::vector<std::pair<int, int>>{{600, 543}}));
    Plugin().Dispatch(vst::effEditIdle);
    EXPECT_EQ(Host().sizeRequests.size(), 1u) << "sent once";
    DragHandleTo(400, 362);
    EXPECT_EQ(Host().sizeRequests.back(), std::make_pair(400, 362)) << "on the host's thread at once";
}

// A crafted chunk asks for a design size that fits a window at scale 1 but not at the scales
// the handle reaches (16384 x 2.5 = 40960, past the 16-bit sides of the editor rectangle).
// No window side ever exceeds 16384 pixels; such a size is not taken over.
TEST_F(GuiScaleTest, NoWindowSideExceeds16384PixelsWhateverTheChunkSays) {
    const auto chunkWith = [](double designWidth, double designHeight) {
        std::vector<unsigned char> chunk(76);
        const std::int32_t counts[] = {0x70666674, 0x00010000, 0, 0, 7};
        std::memcpy(chunk.data(), counts, sizeof counts);
        const double values[7] = {0, designWidth, designHeight, 0, 1000000, 0, 1000000};
        std::memcpy(chunk.data() + 20, values, sizeof values);
        return chunk;
    };
    struct Case {
        double width, height;
        std::pair<int, int> opened, dragged;
    } cases[] = {{16384, 16384, {400, 362}, {1000, 905}},
                 {16384, 362, {400, 362}, {1000, 905}},
                 {6553, 362, {6553, 362}, {16382, 905}},
                 {6554, 500, {400, 500}, {1000, 1250}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        MakeInstance(kStandardFile);
        auto chunk = chunkWith(c.width, c.height);
        ASSERT_EQ(Plugin().Dispatch(vst::effSetChunk, 1, 76, chunk.data()), 1);
        OpenEditor();
        EXPECT_EQ(EditorSize(), c.opened);
        DragHandleTo(100000, 100000);
        EXPECT_EQ(EditorSize(), c.dragged);
        EXPECT_EQ(EditorRect(), c.dragged);
        for (const auto& [width, height] : Host().sizeRequests) {
            EXPECT_TRUE(width > 0 && width <= 16384 && height > 0 && height <= 16384)
                << width << " x " << height;
        }
        instance_.reset();
    }
}

// ---- The settings folder on Linux ----

// A first login may not have made $XDG_CONFIG_HOME (or ~/.config) yet: the missing folders are
// made, those the XDG rules own with mode 0700, and the scale is kept.
TEST_F(GuiScaleTest, MissingConfigFoldersAreMadeAndTheScaleIsKept) {
    namespace fs = std::filesystem;
    const std::string config = settings_.Root() + "/home/.config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    MakeInstance();
    OpenEditor();
    DragHandleTo(762, 762);
    const std::string file = config + "/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0/GuiScale.ini";
    std::ifstream stored(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "[gui]\nguiscale=2\n");
    for (const std::string& folder : {settings_.Root() + "/home", config}) {
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
    EXPECT_EQ(fs::status(config + "/Brackenmoor").permissions() & fs::perms::all,
              fs::perms(0755) & ~Umask());
    instance_.reset();
    setenv("XDG_CONFIG_HOME", settings_.Root().c_str(), 1);

    // Without XDG_CONFIG_HOME: ~/.config under a home that has none yet.
    const std::string home = settings_.Root() + "/user";
    fs::create_directory(home);
    const char* previousHome = std::getenv("HOME");
    const std::string keptHome = previousHome ? previousHome : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    MakeInstance();
    instance_.reset();
    if (previousHome) setenv("HOME", keptHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", settings_.Root().c_str(), 1);
    EXPECT_TRUE(fs::exists(home + "/.config/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0/GuiScale.ini"));
    EXPECT_EQ(fs::status(home + "/.config").permissions() & fs::perms::all, fs::perms::owner_all);
}

struct CornerCase {
    double hostScale;
    std::pair<int, int> opened;
    std::pair<int, int> dragTo;
    std::pair<int, int> dragged;
};

class CornerPixelTest : public GuiScaleTest, public ::testing::WithParamInterface<CornerCase> {};

// The stored scale is the one a drag to (500, 453) leaves: the window's sides over the shown
// scale are no whole numbers of design pixels, yet the handle covers the window's last pixel.
TEST_P(CornerPixelTest, APressOnTheWindowsLastPixelTakesTheHandle) {
    MakeInstance("[gui]\nguiscale=1.2506561679790027\n");
    Resize().SetHostScale(GetParam().hostScale);
    OpenEditor();
    const auto [width, height] = GetParam().opened;
    const auto [x, y] = GetParam().dragTo;
    ASSERT_EQ(EditorSize(), std::make_pair(width, height));
    Window().Press(width - 1, height - 1);
    Window().Move(x, y, platform::ScriptedWindowServices::Left());
    Window().Release(x, y);
    EXPECT_EQ(EditorSize(), GetParam().dragged);
}

INSTANTIATE_TEST_SUITE_P(Scales, CornerPixelTest,
                         ::testing::Values(CornerCase{1.0, {500, 452}, {600, 543}, {600, 543}},
                                           CornerCase{1.5, {750, 679}, {700, 700}, {734, 665}}),
                         [](const auto& info) {
                             return "HostScale" + std::to_string(int(info.param.hostScale * 10));
                         });

// A host's display scale (CLAP's set_scale) multiplies the window; the file keeps the user's
// scale, which the corner handle sets from the window's size divided by the host's factor.
TEST_F(GuiScaleTest, AHostScaleEnlargesTheWindowAndOnlyTheUserScaleIsStored) {
    MakeInstance("[gui]\nguiscale=1.5\n");
    Resize().SetHostScale(2.0);
    int width = 0;
    int height = 0;
    Resize().OpeningSize(width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1200, 1086));
    OpenEditor();
    EXPECT_EQ(EditorSize(), std::make_pair(1200, 1086));
    EXPECT_EQ(Resize().Scale(), 1.5);
    DragHandleTo(800, 724);
    EXPECT_DOUBLE_EQ(Resize().Scale(), 1.0);
    EXPECT_EQ(EditorSize(), std::make_pair(800, 724));
    EXPECT_EQ(settings_.ReadGuiScaleFile(), kStandardFile);
}
