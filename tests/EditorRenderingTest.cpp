// The editor as it is drawn: real cairo rendering into the back buffer, read back by pixel.
#include "EditorFixture.h"

#include "editor/IBasicPopupMenu.h"
#include "editor/LineBreakControl.h"
#include "platform/posix/CairoText.h"

namespace {

// The first-column separator of the group gap after "MIDI Channel": its line lies at y = 42.
struct SeparatorCase {
    const char* settingsFile;
    int lineY;
    int firstX;
    int lastX;  // the last black pixel; the line ends at the exclusive x = lastX + 1
};

class SeparatorLine : public EditorTest, public ::testing::WithParamInterface<SeparatorCase> {};

}  // namespace

TEST(StandInFont, IsLoadedFromItsFileSoNoMachineFontDecides) {
    EXPECT_TRUE(platform::CairoText::StandInFontLoaded());
}

TEST_P(SeparatorLine, RunsOnePixelHighFromTheRowStartToRightEdgeOverTwoAndAHalf) {
    MakeInstance(GetParam().settingsFile);
    OpenEditor();
    const SeparatorCase& line = GetParam();
    for (int x = line.firstX; x <= line.lastX; ++x) {
        ASSERT_EQ(Pixel(x, line.lineY), kBlack) << "x = " << x;
    }
    EXPECT_EQ(Pixel(line.firstX - 1, line.lineY), kWhite);
    EXPECT_EQ(Pixel(line.lastX + 1, line.lineY), kWhite);
    EXPECT_EQ(Pixel(line.firstX + 20, line.lineY - 1), kWhite);
    EXPECT_EQ(Pixel(line.firstX + 20, line.lineY + 1), kWhite);
}

INSTANTIATE_TEST_SUITE_P(AtScales, SeparatorLine,
                         ::testing::Values(SeparatorCase{nullptr, 42, 10, 173},
                                           SeparatorCase{"[gui]\nguiscale=2\n", 84, 20, 347}),
                         [](const auto& info) { return "Scale" + std::to_string(info.index + 1); });

// The handle is 10 pixels wide at scale 1 and sits between the row's top and bottom, 4
// pixels in: at the track's left edge for the minimum, at right - 10 + 1 for the maximum.
TEST_F(EditorTest, HandleSitsAtBothEndsOfTheTrack) {
    MakeInstance();
    OpenEditor();
    const VellSliderControl& row = Row(kVcfFrequency);
    const IBounds track = row.TrackBounds();
    const int handleTop = row.Bounds().top + 4;
    for (const auto& [normalized, left] :
         {std::pair{0.0f, track.left}, std::pair{1.0f, track.right - 10 + 1}}) {
        Plugin().effect->setParameter(Plugin().effect, kVcfFrequency, normalized);
        Window().Tick();
        EXPECT_EQ(Pixel(left, handleTop), kBlack) << normalized;
        EXPECT_EQ(Pixel(left + 9, handleTop), kBlack) << normalized;
        EXPECT_EQ(Pixel(left + 4, row.Bounds().bottom - 5), kBlack) << normalized;
        EXPECT_EQ(Pixel(left - 1, handleTop), kWhite) << normalized;
        EXPECT_EQ(Pixel(left + 10, handleTop), kWhite) << normalized;
        EXPECT_EQ(Pixel(left + 4, handleTop - 1), kWhite) << normalized;
        EXPECT_EQ(Pixel(left + 4, row.Bounds().bottom - 4), kWhite) << normalized;
    }
}

// Hovering marks the row for a redraw without repainting it; the press that follows
// repaints it, and then its name and handle are dark teal.
TEST_F(EditorTest, PressOnAHoveredRowPaintsNameAndHandleTeal) {
    MakeInstance();
    OpenEditor();
    const VellSliderControl& row = Row(kVcfKeyFollow);
    const IBounds name = row.NameBounds();
    const int y = row.Bounds().top + 7;
    Window().Move(row.TrackBounds().left + 5, y);
    Window().Tick();
    EXPECT_TRUE(row.IsHovered());
    EXPECT_FALSE(AreaHas(name, kTeal));
    EXPECT_TRUE(AreaHas(name, kBlack));

    Window().Press(row.TrackBounds().left + 30, y);
    Window().Release(row.TrackBounds().left + 30, y);
    Window().Tick();
    EXPECT_TRUE(AreaHas(name, kTeal));
    EXPECT_FALSE(AreaHas(name, kBlack));
    const IBounds handleRow{row.TrackBounds().left, row.Bounds().top + 4,
                            row.TrackBounds().right + 1, row.Bounds().top + 5};
    EXPECT_TRUE(AreaHas(handleRow, kTeal));
    EXPECT_FALSE(AreaHas(handleRow, kBlack));
    EXPECT_TRUE(AreaHas(row.ValueBounds(), kBlack)) << "the value text never takes the hover colour";
}

// The button's rectangle is as wide as its measured bold label, which is the ink there is.
TEST_F(EditorTest, MenuLabelIsAsWideAsItsMeasuredText) {
    MakeInstance();
    OpenEditor();
    auto& button = dynamic_cast<IBasicPopupMenu&>(*Graphics().ControlAt(1));
    IBounds measured;
    Graphics().MeasureText(button.NormalStyle(), "Main Menu", measured);
    ASSERT_GT(measured.Width(), 40);
    EXPECT_EQ(measured.Height(), 16);
    EXPECT_EQ(button.Bounds(), (IBounds{3, 0, 3 + measured.Width(), 20}));
    EXPECT_EQ(button.MouseBounds(), (IBounds{3, 0, 93, 20}));
    const int right = button.Bounds().right;
    EXPECT_TRUE(AreaHas({3, 0, 6, 20}, kBlack));
    EXPECT_TRUE(AreaHas({right - 4, 0, right, 20}, kBlack));
    for (int x = right + 1; x < 100; ++x) {
        for (int y = 0; y < 21; ++y) ASSERT_EQ(Pixel(x, y), kWhite) << x << "," << y;
    }
}

TEST_F(EditorTest, MenuLabelTurnsTealUnderThePointerAndBlackAfterAPress) {
    MakeInstance();
    OpenEditor();
    const IBounds label{3, 0, 93, 20};
    Window().Move(20, 10);
    Window().Tick();
    EXPECT_TRUE(AreaHas(label, kTeal));
    EXPECT_FALSE(AreaHas(label, kBlack));
    Window().DismissNextMenu();
    Window().Click(20, 10);
    Window().Tick();
    EXPECT_TRUE(AreaHas(label, kBlack));
    EXPECT_FALSE(AreaHas(label, kTeal));
}

// Transparent at the diagonal, dark grey in the corner.
TEST_F(EditorTest, CornerHandleIsATriangleDarkestInTheCorner) {
    MakeInstance();
    OpenEditor();
    const auto grey = [this](int x, int y) { return int(Pixel(x, y) & 0xFF); };
    EXPECT_LT(grey(399, 361), 120);
    EXPECT_LT(grey(399, 361), grey(394, 356));
    EXPECT_LT(grey(394, 356), grey(390, 358) + 1);
    EXPECT_EQ(Pixel(386, 350), kWhite) << "above the diagonal nothing is drawn";
    EXPECT_EQ(Pixel(383, 361), kWhite);
}

namespace {

class PartialRepaint : public EditorTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::vector<std::uint32_t> AllPixels() const {
        const platform::PixelBuffer& buffer = instance_->Controller().Graphics().BackBuffer();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < buffer.height; ++y) {
            for (int x = 0; x < buffer.width; ++x) pixels.push_back(Pixel(x, y));
        }
        return pixels;
    }
};

}  // namespace

// A value from the host repaints one row. What lies outside that area stays in the back
// buffer as it was: the buffer is then the same as after a repaint of the whole editor.
TEST_P(PartialRepaint, LeavesTheBufferAsAFullRepaintWould) {
    MakeInstance(GetParam());
    OpenEditor();
    Plugin().effect->setParameter(Plugin().effect, kVcfFrequency, 0.0f);
    Window().Tick(3);
    const platform::PixelBuffer& buffer = Graphics().BackBuffer();
    const IBounds repainted = Window().LastPaintedArea();
    ASSERT_LT(repainted.Height(), buffer.height / 4) << "one row, not the whole editor";
    SavePng(std::string("partial-repaint-") + (GetParam() ? "scaled" : "1") + ".png");
    const std::vector<std::uint32_t> afterPartial = AllPixels();

    Window().Invalidate({0, 0, buffer.width, buffer.height});
    Window().UpdateNow();
    const std::vector<std::uint32_t> afterFull = AllPixels();
    ASSERT_EQ(afterPartial.size(), afterFull.size());
    int differing = 0;
    for (std::size_t i = 0; i < afterFull.size(); ++i) {
        if (afterPartial[i] == afterFull[i]) continue;
        if (differing++ == 0) {
            ADD_FAILURE() << "first difference at (" << i % std::size_t(buffer.width) << ", "
                          << i / std::size_t(buffer.width) << ")";
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(AtScales, PartialRepaint,
                         ::testing::Values(nullptr, "[gui]\nguiscale=2.5\n"),
                         [](const auto& info) { return info.index == 0 ? "Scale1" : "Scale2_5"; });
